/*
 * Runs tables of values through FormatReal, FormatWhole and ParseWholeNumber and compares the
 * exact text or number. The width is a minimum: short results are padded on the left and long ones
 * are kept whole.
 */
#include "screen/number_format.h"

#include <gtest/gtest.h>

namespace urok {
namespace {

// Halves round away from zero, judged on the stored binary value: 0.125 is exact and gives 0.13. A
// negative value that rounds to zero loses its sign, so -0.001 gives 0.00.
TEST(NumberFormat, Reals) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0.0, 3, 0, "  0"},      {25.0, 3, 0, " 25"},        {36.0, 3, 0, " 36"},
      {0.0, 5, 2, " 0.00"},     {100.0, 5, 2, "100.00"},     {1.0 / 36 * 100, 5, 2, " 2.78"},
      {25.0 / 36 * 100, 5, 2, "69.44"}, {10.0 / 21.0 * 100.0, 5, 2, "47.62"},
      {0.125, 0, 2, "0.13"},    {-0.125, 0, 2, "-0.13"},     {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},       {9.995, 0, 2, "9.99"},  // 9.995 is stored just below the half
      {99.999, 5, 2, "100.00"}, {1234.5, 2, 1, "1234.5"},    {-0.001, 0, 2, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.text) << c.value;
  }
}

TEST(NumberFormat, Wholes) {
  EXPECT_EQ(FormatWhole(7, 0), "7");
  EXPECT_EQ(FormatWhole(36, 0), "36");
  EXPECT_EQ(FormatWhole(5, 2), " 5");
  EXPECT_EQ(FormatWhole(-12, 2), "-12");
}

// Hex digits may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648 is refused.
// 65538 is 65536 + 2 and must not shrink to 2; 4294967298 is 2^32 + 2 and must fail, not wrap to
// 2.
TEST(NumberFormat, TypedWords) {
  struct Case {
    const char* word;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"2", true, 2},           {"+2", true, 2},           {"02", true, 2},
      {"$2", true, 2},          {"-2", true, -2},          {"$ff", true, 255},
      {"-$10", true, -16},      {"$FFFFFFFF", true, -1},   {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},                     {"2147483648", false, 0},
      {"65538", true, 65538},   {"4294967298", false, 0},  {"$100000000", false, 0},
      {"2abc", false, 0},       {"2.", false, 0},          {"2,0", false, 0},
      {"abc", false, 0},        {"", false, 0},            {"+", false, 0},
      {"$", false, 0},          {"-$", false, 0},          {"+-2", false, 0},
      {"99999999999999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    const auto n = ParseWholeNumber(c.word);
    EXPECT_EQ(n.ok, c.ok) << c.word;
    // Checked for refused words too: their value must be 0.
    EXPECT_EQ(n.value, c.value) << c.word;
  }
}

}  // namespace
}  // namespace urok
