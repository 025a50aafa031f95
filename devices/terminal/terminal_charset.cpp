#include "devices/terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <optional>

#include "codepage/cp866.h"

namespace urok {
namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Codesets we write as UTF-8 without iconv. ASCII is what the C and POSIX
// locales report when nothing is set; terminals today are UTF-8 almost
// everywhere, and the Cyrillic texts would otherwise all become '?'.
bool TakenAsUtf8(std::string_view codeset) {
  const std::string c = Lower(codeset);
  return c.empty() || c == "utf-8" || c == "utf8" || c == "ansi_x3.4-1968" || c == "ascii" ||
         c == "us-ascii";
}

// One code point through iconv, or nothing when the charset lacks it. The
// result must not hold a control byte: those would steer the terminal.
std::optional<std::string> ConvertOne(iconv_t cd, char32_t cp) {
  std::string in;
  cp866::AppendCodePoint(in, cp);
  char out[16];
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  // Stateful charsets may need a closing shift sequence.
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  std::string result(out, static_cast<std::size_t>(out_ptr - out));
  if (result.empty()) return std::nullopt;
  for (const char c : result) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
  }
  return result;
}

}  // namespace

char AsciiFallback(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
  switch (cp) {
    case 0x2500: return '-';  // ─
    case 0x2550: return '=';  // ═
    case 0x2502:              // │
    case 0x2551: return '|';  // ║
    case 0x0456: return 'i';  // і
    case 0x0406: return 'I';  // І
    case 0x00D7: return 'x';  // ×
    case 0x00B7:              // ·
    case 0x2219:              // ∙
    case 0x2022: return '.';  // •
    case 0x00B0: return 'o';  // °
    case 0x221A: return 'v';  // √
    case 0x2116: return 'N';  // №
    case 0x00A0: return ' ';  // no-break space
    case 0x00A4: return '*';  // ¤
    case 0x2191:              // ↑
    case 0x25B2: return '^';  // ▲
    case 0x2193:              // ↓
    case 0x25BC: return 'v';  // ▼
    case 0x2192:              // →
    case 0x25BA: return '>';  // ►
    case 0x2190:              // ←
    case 0x25C4: return '<';  // ◄
    default: break;
  }
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners and junctions
  if ((cp >= 0x2580 && cp <= 0x259F) || cp == 0x25A0) return '#';  // blocks and shades
  return '?';
}

Charset::Charset(std::string_view codeset) : codeset_(codeset) {
  iconv_t cd = kNoIconv;
  if (!TakenAsUtf8(codeset)) cd = iconv_open(codeset_.c_str(), "UTF-8");
  utf8_ = cd == kNoIconv;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp866::ScreenCodePoint(static_cast<std::uint8_t>(b));
    std::string& glyph = glyphs_[static_cast<std::size_t>(b)];
    if (utf8_) {
      cp866::AppendCodePoint(glyph, cp);
    } else if (auto converted = ConvertOne(cd, cp)) {
      glyph = std::move(*converted);
    } else {
      glyph = std::string(1, AsciiFallback(cp));
    }
  }
  if (cd != kNoIconv) iconv_close(cd);
}

std::string LocaleCodeset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "")) codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

std::string Charset::FromUtf8(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  iconv_t cd = iconv_open(codeset_.c_str(), "UTF-8");
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto cp = cp866::DecodeUtf8(utf8, i);
    if (!cp) continue;
    std::optional<std::string> converted;
    if (cd != kNoIconv) converted = ConvertOne(cd, *cp);
    if (converted) out += *converted;
    else out += AsciiFallback(*cp);
  }
  if (cd != kNoIconv) iconv_close(cd);
  return out;
}

InputConverter::InputConverter(std::string_view codeset) {
  if (TakenAsUtf8(codeset)) return;
  const std::string name(codeset);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd != kNoIconv) cd_ = cd;
}

InputConverter::~InputConverter() {
  if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

std::string InputConverter::Convert(std::string_view bytes) {
  if (!cd_) return std::string(bytes);
  std::string in = std::move(held_);
  held_.clear();
  in.append(bytes);
  std::string out;
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  while (in_left > 0) {
    char buffer[256];
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t r = iconv(static_cast<iconv_t>(cd_), &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // a character cut short: wait for the rest
      held_.assign(in_ptr, in_left);
      break;
    }
    // EILSEQ or anything else: drop one byte and go on.
    ++in_ptr;
    --in_left;
  }
  return out;
}

}  // namespace urok
