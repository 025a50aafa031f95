// The report as one self-contained HTML page: inline CSS and inline SVG
// charts, no scripts, no links to anything outside it. Every text that comes
// from a journal is escaped.
#include <algorithm>
#include <cstdio>
#include <span>

#include "report/output.h"
#include "report/questions.h"
#include "report/text.h"

namespace urok::report {
namespace {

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
  section.items { break-before: page; page-break-before: always; }
  tbody tr:nth-child(even) { background: none; }
}
)css";

// Colour class of a mark: not passed, low, middle, good, high.
std::string MarkClass(int mark) {
  if (mark == 0) return "m0";
  if (mark <= 3) return "m1";
  if (mark <= 6) return "m2";
  if (mark <= 9) return "m3";
  return "m4";
}

std::string MarkColour(int mark) {
  if (mark == 0) return "#c0392b";
  if (mark <= 3) return "#e67e22";
  if (mark <= 6) return "#d4ac0d";
  if (mark <= 9) return "#52a447";
  return "#1e8449";
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string MarksChart(const Report& report) {
  constexpr double kWidth = 640, kHeight = 250, kLeft = 40, kBottom = 40, kTop = 20;
  const int most = std::max(1, *std::max_element(report.marks.begin(), report.marks.end()));
  const double slot = (kWidth - kLeft - 10) / kMarkCount;
  const double plot = kHeight - kBottom - kTop;
  std::string s = "<svg class=\"marks-chart\" viewBox=\"0 0 640 250\" role=\"img\" aria-label=\"Розподіл оцінок\">\n";
  s += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(kHeight - kBottom) + "\" x2=\"630\" y2=\"" +
       Num(kHeight - kBottom) + "\" stroke=\"#5b6475\"/>\n";
  for (int mark = 0; mark < kMarkCount; ++mark) {
    const int n = report.marks[static_cast<std::size_t>(mark)];
    const double h = plot * n / most;
    const double x = kLeft + slot * mark + slot * 0.15;
    const double w = slot * 0.7;
    const double y = kHeight - kBottom - h;
    s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
         "\" fill=\"" + MarkColour(mark) + "\"><title>" + std::to_string(mark) + ": " + std::to_string(n) +
         "</title></rect>\n";
    s += "<text x=\"" + Num(x + w / 2) + "\" y=\"" + Num(y - 4) + "\" font-size=\"12\" text-anchor=\"middle\">" +
         std::to_string(n) + "</text>\n";
    s += "<text x=\"" + Num(x + w / 2) + "\" y=\"" + Num(kHeight - kBottom + 16) +
         "\" font-size=\"13\" text-anchor=\"middle\">" + std::to_string(mark) + "</text>\n";
  }
  s += "<text x=\"335\" y=\"244\" font-size=\"12\" text-anchor=\"middle\">оцінка (0 — не атестовано)</text>\n";
  s += "<text x=\"14\" y=\"" + Num(kTop + plot / 2) + "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
       Num(kTop + plot / 2) + ")\">учнів</text>\n";
  s += "</svg>\n";
  return s;
}

// One chart of some items. Long item lists are drawn as several charts, so
// that each fits on a printed page.
std::string ItemsChart(std::span<const ItemRow> items) {
  constexpr double kRow = 20, kLeft = 90, kRight = 60, kWidth = 640;
  const double height = kRow * static_cast<double>(items.size()) + 30;
  const double plot = kWidth - kLeft - kRight;
  std::string s = "<svg class=\"items-chart\" viewBox=\"0 0 640 " + Num(height) +
                  "\" role=\"img\" aria-label=\"Частка правильних відповідей за запитаннями\">\n";
  for (int pct = 0; pct <= 100; pct += 25) {
    const double x = kLeft + plot * pct / 100.0;
    s += "<line x1=\"" + Num(x) + "\" y1=\"0\" x2=\"" + Num(x) + "\" y2=\"" + Num(height - 22) +
         "\" stroke=\"#d5dae3\"/>\n";
    s += "<text x=\"" + Num(x) + "\" y=\"" + Num(height - 8) + "\" font-size=\"11\" text-anchor=\"middle\">" +
         std::to_string(pct) + " %</text>\n";
  }
  double y = 2;
  for (const ItemRow& item : items) {
    const double share = item.share();
    const std::string colour = share < 40 ? "#c0392b" : share < 70 ? "#d4ac0d" : "#52a447";
    s += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y + 13) + "\" font-size=\"12\" text-anchor=\"end\">" +
         HtmlEscape(item.key) + "</text>\n";
    s += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(y + 2) + "\" width=\"" + Num(plot * share / 100.0) +
         "\" height=\"" + Num(kRow - 6) + "\" fill=\"" + colour + "\"><title>" + HtmlEscape(item.key) + ": " +
         HtmlEscape(QuestionFirstWords(item.id)) + "</title></rect>\n";
    s += "<text x=\"" + Num(kLeft + plot * share / 100.0 + 4) + "\" y=\"" + Num(y + 13) + "\" font-size=\"11\">" +
         PercentText(share) + " %</text>\n";
    y += kRow;
  }
  s += "</svg>\n";
  return s;
}

std::string Td(const std::string& text, const std::string& cls = "") {
  return (cls.empty() ? "<td>" : "<td class=\"" + cls + "\">") + HtmlEscape(text) + "</td>";
}

}  // namespace

std::string HtmlReport(const Report& report, const ReportSource& source) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"uk\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<title>Результати тестування</title>\n<style>";
  h += kStyle;
  h += "</style>\n</head>\n<body>\n<h1>Результати тестування</h1>\n";
  h += "<p class=\"meta\">Журнали:";
  for (const auto& j : source.journals) {
    h += ' ';
    h += HtmlEscape(ValidUtf8(j));
  }
  h += "</p>\n<p class=\"meta\">Записів: " + std::to_string(report.records);
  if (source.skipped_lines > 0) {
    h += "; пропущено нечитабельних рядків: " + std::to_string(source.skipped_lines);
  }
  h += "</p>\n";
  const Filter& f = source.filter;
  if (!f.program.empty() || !f.since.empty() || !f.surname.empty()) {
    h += "<p class=\"meta\">Відбір:";
    if (!f.program.empty()) h += " програма " + HtmlEscape(f.program) + ";";
    if (!f.since.empty()) h += " від " + HtmlEscape(f.since) + ";";
    if (!f.surname.empty()) h += " прізвище «" + HtmlEscape(ValidUtf8(f.surname)) + "»;";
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
      const bool marked = r.mark && row.completed();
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
    constexpr std::size_t kItemsPerChart = 30;
    const std::span<const ItemRow> all(report.items);
    for (std::size_t first = 0; first < all.size(); first += kItemsPerChart) {
      h += "<figure>\n" + ItemsChart(all.subspan(first, std::min(kItemsPerChart, all.size() - first))) +
           "</figure>\n";
    }
    h += "<table class=\"items\">\n<thead><tr><th class=\"num\">%</th><th class=\"num\">Правильно</th>"
         "<th>Запис</th><th>Запитання</th></tr></thead>\n<tbody>\n";
    for (const ItemRow& item : report.items) {
      h += "<tr>" + Td(PercentText(item.share()), "num") +
           Td(std::to_string(item.right) + "/" + std::to_string(item.asked), "num") + Td(item.key) +
           Td(QuestionFirstWords(item.id, 80)) + "</tr>\n";
    }
    h += "</tbody>\n</table>\n";
  }
  h += "</section>\n</body>\n</html>\n";
  return h;
}

}  // namespace urok::report
