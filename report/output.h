// The report's three forms: text for the terminal, a self-contained HTML page
// (inline CSS and SVG, no scripts, nothing fetched) and the pupils' table as
// CSV. All text is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "report/aggregate.h"

namespace urok::report {

// What was read and asked, for the lines above the tables.
struct ReportSource {
  std::vector<std::string> journals;  // names as given
  std::size_t skipped_lines = 0;
  Filter filter;
};

std::string TextReport(const Report& report, const ReportSource& source);
std::string HtmlReport(const Report& report, const ReportSource& source);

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

}  // namespace urok::report
