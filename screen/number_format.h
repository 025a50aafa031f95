// Numbers as the screens write and read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace urok {

// A whole number right-aligned in `width` columns, wider when needed.
std::string FormatWhole(std::int64_t value, int width);

// A real number in fixed notation with `decimals` digits after the point (no
// point at all with 0), the last digit rounded with halves away from zero,
// right-aligned in `width` columns and wider when needed.
std::string FormatReal(double value, int width, int decimals);

struct WholeNumber {
  std::int32_t value = 0;
  bool ok = false;  // false: the word is not a whole number; value is 0
};

// Parses one typed word: an optional sign, then decimal digits that fit a
// signed 32-bit integer, or '$' and hexadecimal digits that fit 32 bits.
WholeNumber ParseWholeNumber(std::string_view word);

}  // namespace urok
