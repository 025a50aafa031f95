#include "screen/cp866.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace urok
