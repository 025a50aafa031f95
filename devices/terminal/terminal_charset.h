// The terminal's character set: how a screen cell's code page 866 byte is
// written to the terminal, and how the bytes the terminal sends become UTF-8
// for the key decoder.
//
// A UTF-8 terminal gets the characters' own code points. Any other charset
// (KOI8-U, CP1251, CP866 itself...) goes through iconv; a character the
// charset lacks is shown as a look-alike (box drawing as + - | =, shades as #,
// the Ukrainian i as the Latin i) or else as '?'.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace urok {

class Charset {
 public:
  // `codeset` as nl_langinfo(CODESET) names it. An unknown codeset, and plain
  // ASCII (the C locale says nothing about the terminal), are taken as UTF-8.
  explicit Charset(std::string_view codeset);

  bool utf8() const { return utf8_; }
  const std::string& codeset() const { return codeset_; }
  // The terminal bytes of one code page 866 byte. Never empty, never a control
  // byte: the control range shows its classic glyphs.
  const std::string& Glyph(std::uint8_t cp866) const { return glyphs_[cp866]; }
  // A UTF-8 text in this charset, with the same fallbacks.
  std::string FromUtf8(std::string_view utf8) const;

 private:
  std::string codeset_;
  bool utf8_ = true;
  std::array<std::string, 256> glyphs_;
};

// Converts the bytes a non-UTF-8 terminal sends to UTF-8 as they come. A
// character split across two reads is completed by the next read; bytes that
// are invalid in the charset are dropped.
class InputConverter {
 public:
  // An empty or UTF-8 codeset passes bytes through unchanged.
  explicit InputConverter(std::string_view codeset);
  ~InputConverter();
  InputConverter(const InputConverter&) = delete;
  InputConverter& operator=(const InputConverter&) = delete;

  std::string Convert(std::string_view bytes);

 private:
  void* cd_ = nullptr;  // iconv_t; null when passing through
  std::string held_;    // the start of a character still incomplete
};

// The charset of the user's locale (LC_CTYPE from the environment), as
// nl_langinfo(CODESET) names it. The program's own locale is left as it was.
std::string LocaleCodeset();

// A stand-in from printable ASCII for a code point a charset lacks.
char AsciiFallback(char32_t cp);

}  // namespace urok
