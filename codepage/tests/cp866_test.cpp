#include "codepage/cp866.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace urok {
namespace {

using namespace urok::literals;

TEST(Cp866, EveryHighByteRoundTripsThroughUnicode) {
  for (int b = 0; b < 256; ++b) {
    const auto cp = cp866::ToUnicode(static_cast<std::uint8_t>(b));
    ASSERT_EQ(cp866::FromUnicode(cp), b) << b;
  }
}

TEST(Cp866, LiteralsConvertWhileCompiling) {
  static_assert("Вiдповiдь"_cp == "\x82\x69\xA4\xAF\xAE\xA2\x69\xA4\xEC");
  static_assert("ЄєЇїЁёЎў"_cp == "\xF2\xF3\xF4\xF5\xF0\xF1\xF6\xF7");
  // The look-alike Latin A and Cyrillic С stay what they are.
  static_assert("A"_cp == "\x41" && "С"_cp == "\x91");
}

TEST(Cp866, Utf8BothWays) {
  EXPECT_EQ(cp866::ToUtf8("\x8F\xE0\xA8\xA2\x69\xE2"), "Привiт");
  // The Ukrainian і becomes the Latin i; what the code page lacks is dropped,
  // and so is malformed UTF-8.
  EXPECT_EQ(cp866::FromUtf8("Вiдповідь €x\xC3"), "Вiдповiдь x"_cp);
}

// Whole texts through DecodeUtf8: what each malformed piece leaves and where
// decoding goes on.
TEST(Cp866, DecodeUtf8SkipsWhatIsMalformed) {
  struct Case {
    std::string_view bytes;
    std::u32string decoded;  // U+FFFD where a piece was malformed
  };
  const Case cases[] = {
      {"a\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80", U"aЯ€😀"},
      {"\x80x", U"\uFFFDx"},                // a stray continuation byte
      {"\xFFx", U"\uFFFDx"},                // not a lead byte
      {"\xD0x", U"\uFFFDx"},                // cut short: the next byte is read afresh
      {"\xE2\x82\xD0\xAF", U"\uFFFDЯ"},     // cut short by the lead of the next character
      {"\xC0\xAF", U"\uFFFD"},              // overlong
      {"\xED\xA0\x80", U"\uFFFD"},          // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},      // above U+10FFFF
      {"x\xE2\x82", U"x\uFFFD"},            // the text ends inside a character
  };
  for (const Case& c : cases) {
    std::u32string got;
    std::size_t i = 0;
    while (i < c.bytes.size()) got += cp866::DecodeUtf8(c.bytes, i).value_or(U'\uFFFD');
    EXPECT_EQ(got, c.decoded) << testing::PrintToString(std::string(c.bytes));
  }
}

// Bytes that arrive one at a time decode as the whole text does.
TEST(Cp866, Utf8ReaderTakesOneByteAtATime) {
  cp866::Utf8Reader reader;
  std::u32string got;
  for (const char c : std::string_view("\xD0\xAF\xE2\x82x\x80\xD1\x97")) {
    char32_t cp = 0;
    auto step = reader.Feed(static_cast<std::uint8_t>(c), cp);
    if (step == cp866::Utf8Reader::Step::kCutShort) {
      EXPECT_FALSE(reader.pending());
      step = reader.Feed(static_cast<std::uint8_t>(c), cp);
    }
    if (step == cp866::Utf8Reader::Step::kChar) got += cp;
  }
  EXPECT_EQ(got, U"Яxї");
  EXPECT_FALSE(reader.pending());
}

TEST(Cp866, TypedCharactersAndScreenGlyphs) {
  EXPECT_EQ(cp866::TypedByte(U'і'), 'i');
  EXPECT_EQ(cp866::TypedByte(U'І'), 'I');
  EXPECT_EQ(cp866::TypedByte(U'ї'), 0xF5);
  EXPECT_EQ(cp866::TypedByte(U'€'), std::nullopt);
  EXPECT_EQ(cp866::ScreenCodePoint(0x01), U'☺');
  EXPECT_EQ(cp866::ScreenCodePoint(0x10), U'►');
  EXPECT_EQ(cp866::ControlPictureTwin(0x10), U'▶');
  EXPECT_EQ(cp866::ControlPictureTwin(0x01), 0u);
  EXPECT_EQ(cp866::ScreenCodePoint(0x7F), U'⌂');
  EXPECT_EQ(cp866::ScreenCodePoint(0x8F), U'П');
  EXPECT_EQ(cp866::ScreenCodePoint('A'), U'A');
}

}  // namespace
}  // namespace urok
