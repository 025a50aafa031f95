// The report as one self-contained HTML page: inline CSS and inline SVG
// charts, no scripts, no links to anything outside it. Every text that comes
// from a journal is escaped.
#include <algorithm>
#include <span>

#include "report/charts.h"
#include "report/output.h"
#include "report/questions.h"
#include "report/text.h"

namespace urok::report {
namespace {

// Builds the page by appending to one string from the doctype to the closing tag and returns it;
// nothing is written to a file here. HtmlReport sets the order of the sections and leaves the item
// analysis to ItemsSection, which in turn uses TestRow. Td is the usual way for text to enter a
// table and escapes it, while the charts arrive as finished markup and are inserted as they are.
// The class names in the stylesheet have to match those in the markup, as nothing else ties the
// two together.
constexpr const char* kStyle = R"css(
:root { --ink: #1d2330; --muted: #5b6475; --line: #d5dae3; --band: #f3f5f9; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: var(--ink);
       margin: 2rem auto; max-width: 62rem; padding: 0 1rem; line-height: 1.4; font-size: 15px; }
h1 { font-size: 1.6rem; margin: 0 0 .3rem; }
h2 { font-size: 1.2rem; margin: 2rem 0 .6rem; border-bottom: 2px solid var(--line); padding-bottom: .2rem; }
p.meta { color: var(--muted); margin: .1rem 0; }
table { border-collapse: collapse; width: 100%; font-size: .92rem; }
th, td { text-align: left; padding: .3rem .5rem; border-bottom: 1px solid var(--line); vertical-align: top; }
th { background: var(--band); font-weight: 600; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tbody tr:nth-child(even) { background: #fafbfd; }
td.mark { font-weight: 700; text-align: center; }
td.time { white-space: nowrap; }
table.marks { width: auto; min-width: 18rem; }
.m0 { background: #f6d5d5; } .m1 { background: #fbe3cf; } .m2 { background: #fcf3c7; }
.m3 { background: #dff2d8; } .m4 { background: #c9ead0; }
td.note { color: var(--muted); font-size: .85rem; }
@media screen { td.note { min-width: 12rem; } }
figure { margin: .5rem 0 1rem; }
figcaption { color: var(--muted); font-size: .85rem; }
svg { display: block; width: 100%; height: auto; }
svg text { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; fill: #1d2330; }
.empty { color: var(--muted); font-style: italic; }
h3 { font-size: 1.05rem; margin: 1.4rem 0 .4rem; }
table.item-analysis { font-size: .85rem; }
table.item-analysis tr.flagged td.flags { color: #a93226; font-weight: 600; }
p.warning { color: #a93226; }
.option-charts { display: flex; flex-wrap: wrap; gap: .5rem 1.5rem; }
.option-charts figure { width: 18rem; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  table { font-size: 8.5pt; }
  th, td { padding: .15rem .3rem; }
  td.note { font-size: 7.5pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  h2 { break-after: avoid; page-break-after: avoid; }
  tr, figure { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
  section.items, section.item-analysis { break-before: page; page-break-before: always; }
  table.item-analysis { font-size: 7pt; }
  table.item-analysis th, table.item-analysis td { padding: .1rem .12rem; }
  table.item-analysis td.num { white-space: normal; }
  tbody tr:nth-child(even) { background: none; }
}
)css";

// Colour class of a mark: not passed, low, middle, good, high.
std::string MarkClass(int mark) {
  // The same bands as MarkColour in the charts, so a mark has a related shade in the table and in
  // its bar; a change of the limits belongs in both places.
  if (mark == 0) return "m0";
  if (mark <= 3) return "m1";
  if (mark <= 6) return "m2";
  if (mark <= 9) return "m3";
  return "m4";
}

// Escapes `text` but not `cls`, so markup passed as text would be shown literally, and the class
// has to be a fixed name from the code and not journal data. An empty class leaves the attribute
// out.
std::string Td(const std::string& text, const std::string& cls = "") {
  return (cls.empty() ? "<td>" : "<td class=\"" + cls + "\">") + HtmlEscape(text) + "</td>";
}

// Writes eight cells to match the eight headings of the test-figures table. KR-20 and SEM are
// tested separately, and a missing one shows as a dash; the last cell gives the reason for a
// missing KR-20 and is otherwise empty.
std::string TestRow(const std::string& name, const TestStats& t) {
  return "<tr>" + Td(name) + Td(std::to_string(t.attempts), "num") + Td(std::to_string(t.items), "num") +
         Td(PercentText(t.mean), "num") + Td(PercentText(t.sd), "num") +
         Td(t.kr20 ? PercentText(*t.kr20) : "—", "num") + Td(t.sem ? PercentText(*t.sem) : "—", "num") +
         Td(t.kr20 ? "" : t.no_kr20, "note") + "</tr>\n";
}

std::string ItemsSection(std::span<const ProgramItems> analysis) {
  std::string h = "<section class=\"item-analysis\">\n<h2>Аналіз запитань</h2>\n"
                  "<p class=\"meta\">Завершені спроби, кожна спроба кожного учня. Легкість — частка правильних "
                  "відповідей; розрізнення — кореляція запитання з рештою тесту; 1–4, інше — частка вибору "
                  "варіантів; хибна — найчастіший хибний варіант.</p>\n";
  // The section and its heading are written even without data, so the page says that there was
  // nothing to analyse.
  if (analysis.empty()) h += "<p class=\"empty\">Немає завершених спроб з відповідями.</p>\n";
  // Names go by position, so they have to keep the order of `notions`. The loop that uses them
  // stops at 3, the length of this array, even if a program holds more.
  static constexpr const char* kNotionNames[] = {"дидактика", "методика", "технологія"};
  for (const ProgramItems& p : analysis) {
    h += "<h3>" + HtmlEscape(p.program) + "</h3>\n";
    // Few attempts only add a warning: the tables and charts below it are still drawn from them.
    if (p.test.attempts < kMeaningfulAttempts) h += "<p class=\"warning\">" + HtmlEscape(FewAttemptsNote(p.test.attempts)) + "</p>\n";
    h += "<table class=\"item-analysis\">\n<thead><tr><th>Запис</th><th class=\"num\">Задано</th>"
         "<th class=\"num\">Легкість</th><th class=\"num\">Розрізн.</th><th class=\"num\">1</th><th class=\"num\">2</th>"
         "<th class=\"num\">3</th><th class=\"num\">4</th><th class=\"num\">інше</th><th class=\"num\">Хибна</th>"
         "<th>Позначки</th><th>Запитання</th></tr></thead>\n<tbody>\n";
    for (const ItemStats& item : p.items) {
      // The row class alone changes nothing to see; the stylesheet colours the flags cell inside
      // such a row.
      h += std::string(item.flags ? "<tr class=\"flagged\">" : "<tr>") + Td(item.key) +
           Td(std::to_string(item.asked), "num") + Td(PercentText(item.facility), "num") +
           Td(OptionalNumber(item.discrimination), "num");
      // One cell per option slot. The table head names five of these columns in fixed text (1 to 4
      // and other), so a different kOptionSlots would shift the cells after them out of their
      // columns.
      for (std::size_t slot = 0; slot < kOptionSlots; ++slot) h += Td(PercentText(item.share(slot)), "num");
      // Options are numbered from 1, so a top_wrong of 0 means that there is none and leaves the
      // cell blank. The question text is cut shorter than in the items table (60 against 80)
      // because twelve columns have to share the width.
      h += Td(item.top_wrong ? std::to_string(item.top_wrong) : "", "num") + Td(FlagsText(item), "flags") +
           Td(QuestionFirstWords(item.id, 60)) + "</tr>\n";
    }
    h += "</tbody>\n</table>\n";
    h += "<table class=\"test-figures\">\n<thead><tr><th></th><th class=\"num\">Спроб</th><th class=\"num\">Запитань</th>"
         "<th class=\"num\">Середній бал</th><th class=\"num\">SD</th><th class=\"num\">KR-20</th>"
         "<th class=\"num\">SEM</th><th></th></tr></thead>\n<tbody>\n" +
         TestRow("тест", p.test);
    for (std::size_t n = 0; n < p.notions.size() && n < 3; ++n) h += TestRow(kNotionNames[n], p.notions[n].test);
    h += "</tbody>\n</table>\n";
    h += "<figure>\n" + ScatterChart(p) +
         "<figcaption>Легкість і розрізнення; зелене поле — легкість 20–90 %, розрізнення від 0.20; "
         "червоні — запитання з позначками.</figcaption>\n</figure>\n";
    // The charts are gathered first, so that the flex container is written only when at least one
    // item is flagged.
    std::string bars;
    for (const ItemStats& item : p.items) {
      if (!item.flags) continue;
      bars += "<figure>\n" + OptionsChart(item) + "<figcaption>" + HtmlEscape(item.key + ": " + FlagsText(item)) +
              "</figcaption>\n</figure>\n";
    }
    if (!bars.empty()) h += "<div class=\"option-charts\">\n" + bars + "</div>\n";
  }
  h += "</section>\n";
  return h;
}

}  // namespace

// Expects finished results and only formats them. The rows in `report.pupils` hold plain pointers
// to their records, so the report that keeps those records alive has to exist for the whole call.
std::string HtmlReport(const Report& report, const ReportSource& source, std::span<const ProgramItems> analysis) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"uk\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<meta name=\"generator\" content=\"urok-results\">\n"
                  "<title>Результати тестування</title>\n<style>";
  // Goes in unescaped: a style element is raw text in HTML, so an escaped quote in a font name
  // would reach the CSS as an entity and break the rule.
  h += kStyle;
  h += "</style>\n</head>\n<body>\n<h1>Результати тестування</h1>\n";
  h += "<p class=\"meta\">Журнали:";
  for (const auto& j : source.journals) {
    h += ' ';
    // A file name is a string of bytes in no particular encoding, while the page declares UTF-8,
    // so the name passes through ValidUtf8 before it is escaped.
    h += HtmlEscape(ValidUtf8(j));
  }
  h += "</p>\n<p class=\"meta\">Записів: " + std::to_string(report.records);
  if (source.skipped_lines > 0) {
    h += "; пропущено нечитабельних рядків: " + std::to_string(source.skipped_lines);
  }
  h += "</p>\n";
  const Filter& f = source.filter;
  // The line appears only when some filter is set. This test also guarantees that at least one
  // part ending in ';' follows, on which the removal of the last character relies.
  if (!f.program.empty() || !f.since.empty() || !f.surname.empty()) {
    h += "<p class=\"meta\">Відбір:";
    if (!f.program.empty()) h += " програма " + HtmlEscape(f.program) + ";";
    if (!f.since.empty()) h += " від " + HtmlEscape(f.since) + ";";
    if (!f.surname.empty()) h += " прізвище «" + HtmlEscape(ValidUtf8(f.surname)) + "»;";
    // Takes off the ';' after the last part, so a program and a surname read as "програма
    // infotest_a; прізвище «Коваль»". The separator is a single byte, so no multi-byte character
    // is split, even after the closing quotation mark.
    h.pop_back();
    h += "</p>\n";
  }

  h += "<section class=\"pupils\">\n<h2>Учні: остання завершена спроба</h2>\n";
  if (report.pupils.empty()) {
    h += "<p class=\"empty\">Немає записів.</p>\n";
  } else {
    h += "<table class=\"pupils\">\n<thead><tr><th>Програма</th><th>Прізвище</th><th class=\"num\">Оцінка</th>"
         "<th class=\"num\">%</th><th class=\"num\">Правильних</th><th class=\"num\">Спроб</th><th>Час</th>"
         "<th>Комп'ютер</th><th>Примітка</th></tr></thead>\n<tbody>\n";
    for (const PupilRow& row : report.pupils) {
      const JournalRecord& r = *row.shown;
      // An interrupted attempt shows a dash even if its record carries a mark, since such a mark
      // is no result of a whole test. The check for a present mark also guards the two
      // dereferences below.
      const bool marked = r.mark && row.completed();
      // Nine cells in the order of the nine headings. A mark gets two classes, one for the layout
      // and one for the colour: 7 gives "mark m3". Percent does not depend on completion, and the
      // right answers need both numbers, otherwise their cell stays empty.
      h += "<tr>" + Td(r.program) + Td(SurnameText(r)) +
           (marked ? Td(std::to_string(*r.mark), "mark " + MarkClass(*r.mark)) : Td("—", "mark")) +
           Td(r.percent ? PercentText(*r.percent) : "", "num") +
           Td(r.correct && r.asked ? std::to_string(*r.correct) + "/" + std::to_string(*r.asked) : "", "num") +
           Td(std::to_string(row.attempts), "num") + Td(TimeText(r), "time") + Td(r.host) + Td(RowNote(row), "note") +
           "</tr>\n";
    }
    h += "</tbody>\n</table>\n";
  }
  h += "</section>\n";

  h += "<section class=\"marks\">\n<h2>Розподіл оцінок</h2>\n<figure>\n" + MarksChart(report) +
       "<figcaption>Учнів з оцінкою: " + std::to_string(report.marked) + "</figcaption>\n</figure>\n";
  h += "<table class=\"marks\">\n<thead><tr><th>Оцінка</th><th class=\"num\">Учнів</th></tr></thead>\n<tbody>\n";
  // Runs from 12 down to 0, the reverse of the chart, so the best marks stand on top. The index is
  // signed on purpose: an unsigned one would wrap round after 0 and the loop would not end.
  for (int mark = kMarkCount - 1; mark >= 0; --mark) {
    h += "<tr>" + Td(MarkText(mark), "mark " + MarkClass(mark)) +
         Td(std::to_string(report.marks[static_cast<std::size_t>(mark)]), "num") + "</tr>\n";
  }
  h += "</tbody>\n</table>\n</section>\n";

  h += "<section class=\"items\">\n<h2>Запитання, найважчі спочатку</h2>\n"
       "<p class=\"meta\">Частка учнів, що відповіли правильно (остання завершена спроба кожного учня).</p>\n";
  if (report.items.empty()) {
    h += "<p class=\"empty\">Немає відповідей.</p>\n";
  } else {
    // Thirty rows make a chart 630 units high. The print rules keep a figure from being broken
    // across pages, which works only while a figure is shorter than a page.
    constexpr std::size_t kItemsPerChart = 30;
    const std::span<const ItemRow> all(report.items);
    // Cuts the items into runs in their given order, hardest first: 70 items give charts of 30, 30
    // and 10. The minimum matters for the last one, because a subspan that reaches past the end is
    // undefined behaviour.
    for (std::size_t first = 0; first < all.size(); first += kItemsPerChart) {
      h += "<figure>\n" + ItemsChart(all.subspan(first, std::min(kItemsPerChart, all.size() - first))) +
           "</figure>\n";
    }
    h += "<table class=\"items\">\n<thead><tr><th class=\"num\">%</th><th class=\"num\">Правильно</th>"
         "<th>Запис</th><th>Запитання</th></tr></thead>\n<tbody>\n";
    // The table is not split like the charts, since a table may break between rows and repeats its
    // head on the next printed page.
    for (const ItemRow& item : report.items) {
      h += "<tr>" + Td(PercentText(item.share()), "num") +
           Td(std::to_string(item.right) + "/" + std::to_string(item.asked), "num") + Td(item.key) +
           Td(QuestionFirstWords(item.id, 80)) + "</tr>\n";
    }
    h += "</tbody>\n</table>\n";
  }
  h += "</section>\n";
  // These figures rest on another set of attempts than the section above: a pupil with three
  // completed attempts counts once there and three times here, so the numbers for the same
  // question can differ.
  h += ItemsSection(analysis);
  h += "</body>\n</html>\n";
  return h;
}

}  // namespace urok::report
