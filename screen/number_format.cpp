/*
 * Builds padded number text and reads typed words back into 32-bit values. FormatReal rounds on
 * the digit string, so no arithmetic on the double adds an error. ParseWholeNumber checks the
 * range after each digit and returns ok false at the first failure.
 */
#include "screen/number_format.h"

#include <cmath>
#include <cstdio>

namespace urok {
namespace {

std::string PadLeft(std::string text, int width) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormatWhole(std::int64_t value, int width) {
  return PadLeft(std::to_string(value), width);
}

std::string FormatReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (!std::isfinite(value)) return PadLeft(std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF"), width);
  // The exact decimal expansion of the double, with more digits than shown,
  // so that the rounding below sees the true value and not a rounded one.
  char buffer[400];
  // The largest double has 309 whole digits; with the point, at most 70 decimals and the
  // terminator that is 381 bytes.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 40, std::fabs(value));
  std::string digits = buffer;
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = digits.substr(point + 1);
  // The first dropped digit decides: 2.675 is stored as 2.67499..., so two decimals give 2.67.
  const bool round_up = fraction[static_cast<std::size_t>(decimals)] >= '5';
  std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
  if (round_up) {
    // The carry runs left through nines, with the point left out: 9.96 to one decimal goes from
    // "99" to "100", then 10.0.
    std::size_t i = kept.size();
    while (i > 0) {
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
      if (i == 0) kept.insert(0, 1, '1');
    }
  }
  const std::size_t whole_len = kept.size() - static_cast<std::size_t>(decimals);
  std::string text = kept.substr(0, whole_len);
  if (decimals > 0) text += '.' + kept.substr(whole_len);
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  // A value that rounds to zero loses its minus: -0.04 to one decimal is 0.0.
  if (std::signbit(value) && !zero) text.insert(0, 1, '-');
  return PadLeft(text, width);
}

WholeNumber ParseWholeNumber(std::string_view word) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i >= word.size()) return {};
  std::uint64_t magnitude = 0;
  if (word[i] == '$') {
    if (++i >= word.size()) return {};
    for (; i < word.size(); ++i) {
      const int d = HexDigit(word[i]);
      if (d < 0) return {};
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(d);
      // Checked per digit, so the 64-bit magnitude cannot overflow however long the word is.
      if (magnitude > 0xFFFFFFFFu) return {};
    }
    // Hexadecimal values take all 32 bits: $FFFFFFFF is -1.
    auto bits = static_cast<std::uint32_t>(magnitude);
    // Negation wraps modulo 2^32: -$1 becomes $FFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    return {static_cast<std::int32_t>(bits), true};
  }
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return {};
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(word[i] - '0');
    // Lets 2147483648 through, since it is valid after a minus; the check below the loop refuses
    // it otherwise.
    if (magnitude > 2147483648u) return {};
  }
  if (!negative && magnitude > 2147483647u) return {};
  const auto value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return {static_cast<std::int32_t>(value), true};
}

}  // namespace urok
