// UTF-8 text helpers of the report: cleaning what a journal holds, matching
// surnames, widths for aligned columns and escaping for HTML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/cp866.h"

namespace urok::report {

// The text with every malformed UTF-8 sequence replaced by U+FFFD and control
// characters dropped.
std::string ValidUtf8(std::string_view text);

// A form of a surname for comparing: blanks at the ends dropped, inner runs of
// blanks made one, Latin and Cyrillic letters in lower case, and the Ukrainian
// і/ї written as the Latin i the programs store (so "Кузьмін" typed by a
// teacher matches "Кузьмiн" typed by a pupil).
std::string FoldForMatch(std::string_view utf8);

// Number of characters (code points) of valid UTF-8: the columns it takes in a
// terminal for the alphabets a journal holds.
std::size_t Width(std::string_view utf8);

// The text padded with blanks to `width` characters (left-aligned) or in front
// (right-aligned); longer texts are left as they are.
std::string PadRight(std::string_view utf8, std::size_t width);
std::string PadLeft(std::string_view utf8, std::size_t width);

// At most `max_chars` characters; a cut text ends in "…".
std::string Shorten(std::string_view utf8, std::size_t max_chars);

// &, <, >, " and ' as character references: safe in element content and in
// quoted attribute values.
std::string HtmlEscape(std::string_view text);

// Appends the UTF-8 form of a code point.
inline void AppendUtf8(std::string& out, char32_t cp) { cp866::AppendCodePoint(out, cp); }

}  // namespace urok::report
