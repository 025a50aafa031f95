/*
 * Checks conversion both ways: CP866 screen bytes to what the terminal is sent, and typed bytes to
 * UTF-8. The output tests build a Charset from a codeset name and compare exact bytes, while the
 * input tests call an InputConverter, which keeps an unfinished character between calls.
 */
#include "devices/terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include "codepage/cp866.h"

namespace urok {
namespace {

using namespace urok::literals;

// The cast keeps bytes from 0x80 up from turning negative where char is signed.
std::string Glyphs(const Charset& charset, std::string_view cp866_text) {
  std::string out;
  for (const char c : cp866_text) out += charset.Glyph(static_cast<std::uint8_t>(c));
  return out;
}

// An unknown codeset falls back to UTF-8 instead of failing, and so does ANSI_X3.4-1968, glibc's
// name for plain ASCII in the C locale.
TEST(Charset, Utf8AndTheLocalesThatSayNothing) {
  for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "", "NO-SUCH-CHARSET"}) {
    const Charset charset(codeset);
    EXPECT_TRUE(charset.utf8()) << codeset;
    EXPECT_EQ(Glyphs(charset, "Їжак ╔═╗ ░"_cp), "Їжак ╔═╗ ░") << codeset;
  }
}

struct CodesetCase {
  const char* codeset;
  std::string_view cp866;
  std::string expected;
};

TEST(Charset, SingleByteCharsetsThroughIconv) {
  const CodesetCase cases[] = {
      {"KOI8-U", "Пр"_cp, "\xF0\xD2"},
      {"KOI8-U", "Її"_cp, "\xB7\xA7"},
      {"CP1251", "Пр"_cp, "\xCF\xF0"},
      {"CP1251", "Єє"_cp, "\xAA\xBA"},
      {"CP1251", "╔═╗║"_cp, "+=+|"},  // no box drawing: look-alikes
      {"CP1251", "░▓█"_cp, "###"},
      {"ISO-8859-1", "Я"_cp, "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Glyphs(Charset(c.codeset), c.cp866), c.expected) << c.codeset;
  }
}

TEST(Charset, Cp866TerminalGetsTheBytesThemselves) {
  const Charset charset("CP866");
  EXPECT_FALSE(charset.utf8());
  for (int b = 0x20; b < 0x100; ++b) {
    // DEL is a control byte, so it cannot stand for itself as a glyph.
    if (b == 0x7F) continue;
    EXPECT_EQ(charset.Glyph(static_cast<std::uint8_t>(b)), std::string(1, static_cast<char>(b))) << b;
  }
}

TEST(Charset, NoGlyphIsEmptyOrAControlByte) {
  for (const char* codeset : {"UTF-8", "KOI8-U", "CP1251", "CP866", "ISO-8859-1"}) {
    const Charset charset(codeset);
    for (int b = 0; b < 256; ++b) {
      const std::string& glyph = charset.Glyph(static_cast<std::uint8_t>(b));
      ASSERT_FALSE(glyph.empty()) << codeset << " " << b;
      // A control byte could move the cursor or start a sequence instead of filling one cell.
      for (const char c : glyph) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << codeset << " " << b;
      }
    }
  }
}

TEST(Charset, TextWithFallbacks) {
  EXPECT_EQ(Charset("KOI8-U").FromUtf8("Вікно 80×25"), "\xF7\xA6\xCB\xCE\xCF 80x25");
  EXPECT_EQ(Charset("CP866").FromUtf8("вікно"), "\xA2i\xAA\xAD\xAE");  // no і: the Latin i
  EXPECT_EQ(Charset("UTF-8").FromUtf8("80×25"), "80×25");
}

TEST(InputConverter, SingleByteCharsetsBecomeUtf8) {
  InputConverter koi8("KOI8-U");
  EXPECT_EQ(koi8.Convert("\xF0\xD2\xC9\xA6 x\r"), "Приі x\r");
  InputConverter cp1251("CP1251");
  // The literal is split because b would otherwise be read as one more hex digit of \x98.
  EXPECT_EQ(cp1251.Convert("a\x98" "b\xB3"), "abі");  // 0x98 is not a character: dropped
}

TEST(InputConverter, CharacterSplitAcrossReads) {
  InputConverter euc("EUC-JP");
  // 0xA4 begins a two-byte character, so it is held back until 0xA2 completes it in the next call.
  EXPECT_EQ(euc.Convert("a\xA4"), "a");
  EXPECT_EQ(euc.Convert("\xA2z"), "あz");
}

TEST(InputConverter, Utf8PassesThrough) {
  InputConverter utf8("UTF-8");
  // 0xFF never occurs in valid UTF-8, yet it must come out unchanged, as must the escape sequence.
  const std::string bytes = "\xD0\x9F\x1b[A\xFF";
  EXPECT_EQ(utf8.Convert(bytes), bytes);
}

}  // namespace
}  // namespace urok
