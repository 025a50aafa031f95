/*
 * Converts strings between code page 866 and UTF-8 at run time, taking each character through its
 * Unicode code point with the header's table and decoder.
 */
#include "codepage/cp866.h"

namespace urok::cp866 {

void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+2591 (byte 0xB0) becomes E2 96 91.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf8(std::string& out, std::uint8_t byte) { AppendCodePoint(out, ToUnicode(byte)); }

std::string ToUtf8(std::string_view text) {
  std::string out;
  // Cyrillic letters take two bytes, but box drawing takes three, so the string may still grow.
  out.reserve(text.size() * 2);
  for (const char c : text) AppendUtf8(out, static_cast<std::uint8_t>(c));
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, i);
    // DecodeUtf8 has already moved i by at least one byte, so the loop ends: of D0 78, D0 is
    // dropped and 'x' kept.
    if (!cp) continue;
    if (const auto byte = TypedByte(*cp)) out += static_cast<char>(*byte);
  }
  return out;
}

}  // namespace urok::cp866
