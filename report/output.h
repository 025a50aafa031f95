// The report's three forms: text for the terminal, a self-contained HTML page
// (inline CSS and SVG, no scripts, nothing fetched) and the pupils' table as
// CSV. All text is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <span>

#include "report/aggregate.h"
#include "report/items.h"

namespace urok::report {

// What was read and asked, for the lines above the tables.
struct ReportSource {
  std::vector<std::string> journals;  // names as given
  std::size_t skipped_lines = 0;
  Filter filter;
};

std::string TextReport(const Report& report, const ReportSource& source);
// The mark in the head of every page HtmlReport writes: a file that holds it
// is an earlier report, which a new one may replace.
inline constexpr std::string_view kHtmlGenerator = "<meta name=\"generator\" content=\"urok-results\">";

// The page; with an item analysis it ends with an "Items" section.
std::string HtmlReport(const Report& report, const ReportSource& source,
                       std::span<const ProgramItems> analysis = {});

// The item analysis for the terminal: per program the item table, hardest
// first, with flags, then the test figures.
std::string ItemsText(std::span<const ProgramItems> analysis, const ReportSource& source);

// The item table as CSV (BOM, CRLF): program, item, asked, facility,
// discrimination, option1-option4, other, flags; one row per item, then per
// program a row with item TEST (pedtest also TEST:didactics, TEST:methodology,
// TEST:technology) carrying attempts, mean, sd, kr20 and sem in the columns
// asked, facility, discrimination, option1 and option2.
std::string ItemsCsv(std::span<const ProgramItems> analysis);

// The per-pupil table: a header line and one line per row, RFC 4180 with CRLF
// and a UTF-8 BOM (spreadsheets then show Cyrillic right); fields that would
// start a formula get a leading apostrophe.
std::string PupilsCsv(const Report& report);

// Pieces shared by the forms, exposed for the tests.
std::string MarkText(int mark);                // "8", "0 (не атестовано)"
std::string PercentText(double percent);       // "69.44"
std::string TimeText(const JournalRecord& r);  // "2026-12-16 19:42"
std::string SurnameText(const JournalRecord& r);  // the surname or "(без прізвища)"
std::string RowNote(const PupilRow& row);      // notions, ticket, interrupted runs
std::string FlagsText(const ItemStats& item);  // "важке; хибна 3 > правильна 2"
std::string FlagsCsv(const ItemStats& item);   // "hard wrong_option_3"
std::string FewAttemptsNote(int attempts);     // below 5 attempts: not yet meaningful
std::string OptionalNumber(const std::optional<double>& v);  // two decimals, or empty

}  // namespace urok::report
