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

// Facility (x, 0-100 %) against discrimination (y, -1 to 1), one point per
// item that has a discrimination; flagged items in red.
std::string ScatterChart(const ProgramItems& p) {
  constexpr double kLeft = 50, kRight = 620, kTop = 15, kBottom = 260;
  const auto x = [&](double facility) { return kLeft + (kRight - kLeft) * facility / 100.0; };
  const auto y = [&](double d) { return kBottom - (kBottom - kTop) * (d + 1.0) / 2.0; };
  std::string s = "<svg class=\"items-scatter\" viewBox=\"0 0 640 300\" role=\"img\" aria-label=\"" +
                  HtmlEscape("Легкість і розрізнення: " + p.program) + "\">\n";
  // The bands a good item sits in: facility 20-90 %, discrimination 0.2 and more.
  s += "<rect x=\"" + Num(x(20)) + "\" y=\"" + Num(y(1)) + "\" width=\"" + Num(x(90) - x(20)) + "\" height=\"" +
       Num(y(0.2) - y(1)) + "\" fill=\"#e8f5e3\"/>\n";
  for (const double d : {-1.0, -0.5, 0.0, 0.2, 0.5, 1.0}) {
    s += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(y(d)) + "\" x2=\"" + Num(kRight) + "\" y2=\"" + Num(y(d)) +
         "\" stroke=\"#d5dae3\"/>\n<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y(d) + 4) +
         "\" font-size=\"11\" text-anchor=\"end\">" + PercentText(d) + "</text>\n";
  }
  for (int f = 0; f <= 100; f += 20) {
    s += "<text x=\"" + Num(x(f)) + "\" y=\"" + Num(kBottom + 16) + "\" font-size=\"11\" text-anchor=\"middle\">" +
         std::to_string(f) + " %</text>\n";
  }
  s += "<text x=\"335\" y=\"295\" font-size=\"12\" text-anchor=\"middle\">легкість (% правильних)</text>\n";
  for (const ItemStats& item : p.items) {
    if (!item.discrimination) continue;
    s += "<circle cx=\"" + Num(x(item.facility)) + "\" cy=\"" + Num(y(*item.discrimination)) +
         "\" r=\"5\" fill=\"" + (item.flags ? "#c0392b" : "#2e86c1") + "\" fill-opacity=\"0.75\"><title>" +
         HtmlEscape(item.key + ": " + PercentText(item.facility) + " %, " + PercentText(*item.discrimination)) +
         "</title></circle>\n";
  }
  s += "</svg>\n";
  return s;
}

// The options of one item as bars: the right one green, wrong ones red.
std::string OptionsChart(const ItemStats& item) {
  constexpr double kLeft = 10, kSlot = 56, kBottom = 95, kPlot = 75;
  std::string s = "<svg class=\"options-chart\" viewBox=\"0 0 300 120\" role=\"img\" aria-label=\"" +
                  HtmlEscape("Варіанти: " + item.key) + "\">\n";
  for (std::size_t slot = 0; slot < kOptionSlots; ++slot) {
    const double share = item.share(slot);
    const int option = static_cast<int>(slot) + 1;
    const bool right = slot != kOtherSlot && option == item.key_option;
    const double h = kPlot * share / 100.0;
    const double x = kLeft + kSlot * static_cast<double>(slot);
    const std::string label = slot == kOtherSlot ? "інше" : std::to_string(option);
    s += "<rect x=\"" + Num(x + 8) + "\" y=\"" + Num(kBottom - h) + "\" width=\"" + Num(kSlot - 16) + "\" height=\"" +
         Num(h) + "\" fill=\"" + (right ? "#52a447" : slot == kOtherSlot ? "#8e95a3" : "#c0392b") + "\"><title>" +
         HtmlEscape(label + ": " + PercentText(share) + " %") + "</title></rect>\n";
    s += "<text x=\"" + Num(x + kSlot / 2) + "\" y=\"" + Num(kBottom - h - 3) +
         "\" font-size=\"10\" text-anchor=\"middle\">" + PercentText(share) + "</text>\n";
    s += "<text x=\"" + Num(x + kSlot / 2) + "\" y=\"" + Num(kBottom + 14) + "\" font-size=\"12\" text-anchor=\"middle\">" +
         HtmlEscape(label) + (right ? " ✓" : "") + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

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
  if (analysis.empty()) h += "<p class=\"empty\">Немає завершених спроб з відповідями.</p>\n";
  static constexpr const char* kNotionNames[] = {"дидактика", "методика", "технологія"};
  for (const ProgramItems& p : analysis) {
    h += "<h3>" + HtmlEscape(p.program) + "</h3>\n";
    if (p.test.attempts < kMeaningfulAttempts) h += "<p class=\"warning\">" + HtmlEscape(FewAttemptsNote(p.test.attempts)) + "</p>\n";
    h += "<table class=\"item-analysis\">\n<thead><tr><th>Запис</th><th class=\"num\">Задано</th>"
         "<th class=\"num\">Легкість</th><th class=\"num\">Розрізн.</th><th class=\"num\">1</th><th class=\"num\">2</th>"
         "<th class=\"num\">3</th><th class=\"num\">4</th><th class=\"num\">інше</th><th class=\"num\">Хибна</th>"
         "<th>Позначки</th><th>Запитання</th></tr></thead>\n<tbody>\n";
    for (const ItemStats& item : p.items) {
      h += std::string(item.flags ? "<tr class=\"flagged\">" : "<tr>") + Td(item.key) +
           Td(std::to_string(item.asked), "num") + Td(PercentText(item.facility), "num") +
           Td(OptionalNumber(item.discrimination), "num");
      for (std::size_t slot = 0; slot < kOptionSlots; ++slot) h += Td(PercentText(item.share(slot)), "num");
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

std::string HtmlReport(const Report& report, const ReportSource& source, std::span<const ProgramItems> analysis) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"uk\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<meta name=\"generator\" content=\"urok-results\">\n"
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
  h += "</section>\n";
  h += ItemsSection(analysis);
  h += "</body>\n</html>\n";
  return h;
}

}  // namespace urok::report
