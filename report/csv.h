// Reading and writing CSV (RFC 4180).
//
// Reading goes through libcsv, one record at a time from a byte offset, so a
// caller can give up on a record that does not make sense and start again at
// the next line: a quote left open by a torn line must not swallow the rest of
// the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urok::report {

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t begin = 0;     // byte offset of the record's first character
  std::size_t end = 0;       // byte offset just past its line end (or the text's end)
  bool terminated = false;   // ended by a line end, not by the end of the text
};

// The UTF-8 byte order mark, skipped where a text starts with it.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reads the record that starts at or after `pos`: fields may be quoted, with
// "" for a quote and commas and line ends inside quotes. Blank lines before the
// record are skipped. Returns nothing when only blank lines are left. A
// quote still open at the end of the text ends the last field there
// (terminated is then false). Blanks around fields are kept.
std::optional<CsvRecord> ReadCsvRecord(std::string_view text, std::size_t pos);

// Offset of the start of the line after the one holding `pos` (text.size() when
// it is the last line). A line ends with LF, CRLF or a lone CR.
std::size_t NextLineStart(std::string_view text, std::size_t pos);

// One field as written in a CSV file that a spreadsheet may open: control
// characters dropped; in each ';'-separated piece a leading apostrophe in
// front of '=', '+', '-', '@' (or where the piece began with a tab or carriage
// return, or starts with an apostrophe before one of those or another
// apostrophe) so that no piece can run as a formula; quotes around it when it
// holds a comma, a ';', a quote or a line end (inner quotes doubled).
std::string CsvField(std::string_view value);

// One ';'-separated piece with the guarding apostrophe taken off again.
std::string_view WithoutFormulaGuard(std::string_view piece);
// A whole field with the guarding apostrophe of each piece taken off.
std::string WithoutFormulaGuards(std::string_view field);

// Fields joined by commas and ended by CRLF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace urok::report
