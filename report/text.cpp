/*
 * Works on UTF-8 in two ways. ValidUtf8 and FoldForMatch decode one code point at a time, with
 * DecodeUtf8 moving the index on, and encode the result again. Width, the padding functions and
 * Shorten only tell lead bytes from continuation bytes, so their counts hold for valid text.
 * HtmlEscape can go byte by byte because its five characters are ASCII and never occur inside a
 * longer sequence.
 */
#include "report/text.h"

#include "codepage/cp866.h"

namespace urok::report {

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto cp = cp866::DecodeUtf8(text, i);
    if (!cp) {
      AppendUtf8(out, 0xFFFD);
    } else if (*cp >= 0x20 && *cp != 0x7F && !(*cp >= 0x80 && *cp < 0xA0)) {
      AppendUtf8(out, *cp);
    }
  }
  return out;
}

namespace {

char32_t Lower(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;  // А..Я
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;  // Ѐ..Џ (Є, І, Ї, Ў among them)
  if (cp == 0x0490) return 0x0491;                     // Ґ
  return cp;
}

}  // namespace

std::string FoldForMatch(std::string_view utf8) {
  std::string out;
  bool blank = false;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto decoded = cp866::DecodeUtf8(utf8, i);
    char32_t cp = decoded ? Lower(*decoded) : 0xFFFD;
    // Runs after Lower, so capitals are covered too: І (0x0406) becomes 0x0456 and then 'i'.
    if (cp == 0x0456 || cp == 0x0457) cp = 'i';  // і, ї
    if (cp == ' ' || cp == 0xA0) {
      // A blank is only remembered here and written before the next character, so leading and
      // trailing blanks never reach the result.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    AppendUtf8(out, cp);
  }
  return out;
}

std::size_t Width(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string PadRight(std::string_view utf8, std::size_t width) {
  std::string out(utf8);
  const std::size_t w = Width(utf8);
  if (w < width) out.append(width - w, ' ');
  return out;
}

std::string PadLeft(std::string_view utf8, std::size_t width) {
  const std::size_t w = Width(utf8);
  std::string out = w < width ? std::string(width - w, ' ') : std::string();
  out += utf8;
  return out;
}

std::string Shorten(std::string_view utf8, std::size_t max_chars) {
  if (Width(utf8) <= max_chars || max_chars == 0) return std::string(utf8.substr(0, max_chars == 0 ? 0 : utf8.size()));
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool lead = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    // Stops at the lead byte of character number max_chars, leaving room for the "…": "абвг" with
    // a limit of 3 gives "аб…".
    if (lead && ++chars == max_chars) break;
    out += utf8[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + "…";
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace urok::report
