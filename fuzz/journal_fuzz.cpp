// Arbitrary bytes as a results journal: read, aggregated and written in every
// form of the report. Nothing may crash; every line is either read or counted
// as skipped; every output is valid UTF-8; the HTML holds no markup from the
// journal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report/aggregate.h"
#include "report/journal.h"
#include "report/output.h"
#include "report/text.h"
#include "codepage/cp866.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace urok::report;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JournalContents contents = ReadJournal(text, "fuzz.csv");
  std::size_t line_ends = 0;
  for (const char c : text) line_ends += c == '\n' || c == '\r';
  // Each line is skipped at most once, in order; records come in line order
  // (a record found behind a torn line shares that line's number).
  Check(contents.skipped.size() <= line_ends + 1);
  for (std::size_t i = 1; i < contents.skipped.size(); ++i) {
    Check(contents.skipped[i].line > contents.skipped[i - 1].line);
  }
  for (std::size_t i = 1; i < contents.records.size(); ++i) {
    Check(contents.records[i].line > contents.records[i - 1].line);
  }
  for (std::size_t i = 0; i < contents.records.size(); ++i) {
    JournalRecord& r = contents.records[i];
    r.order = i;
    Check(urok::report::ValidUtf8(r.surname) == r.surname);
    Check(urok::report::ValidUtf8(r.host) == r.host);
  }
  const Report report = BuildReport(contents.records, {});
  ReportSource source;
  source.journals = {"fuzz.csv"};
  source.skipped_lines = contents.skipped.size();
  const std::string html = HtmlReport(report, source);
  // Markup only from the page itself: no tag the page never writes.
  Check(html.find("<script") == std::string::npos && html.find("<b>") == std::string::npos);
  for (const std::string& out : {TextReport(report, source), html, PupilsCsv(report)}) {
    std::size_t i = 0;
    while (i < out.size()) Check(urok::cp866::DecodeUtf8(out, i).has_value());
  }
  return 0;
}
