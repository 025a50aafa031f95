// The report's SVG charts, drawn as text: the marks, the share right per
// item, each item's facility against its discrimination, and the options of
// one item.
#include "report/charts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "report/output.h"
#include "report/questions.h"
#include "report/text.h"

namespace urok::report {
namespace {

// Turns counts and percentages into SVG markup by appending to one string per chart, in fixed
// viewBox units that the page scales. The upright charts subtract a height from their bottom edge,
// since y grows downwards in SVG. Num writes the computed coordinates, and HtmlEscape takes the
// item keys, program names and question texts before they join the markup. The chart functions
// share no state and can be called in any order. The mark bands here are tested from the bottom
// up, so 3 is still orange, 4 is yellow and 10 or more is dark green.
std::string MarkColour(int mark) {
  if (mark == 0) return "#c0392b";
  if (mark <= 3) return "#e67e22";
  if (mark <= 6) return "#d4ac0d";
  if (mark <= 9) return "#52a447";
  return "#1e8449";
}

// Rounds a coordinate to a tenth of a viewBox unit, which is finer than the eye needs and keeps
// the markup short: 45.3846 becomes 45.4.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

// Scales the bars to the fullest mark, so the chart shows proportions and the printed counts give
// the absolute numbers. The viewBox text and the literal x positions repeat kWidth and kHeight by
// hand and have to change with them: 630 is kWidth less the right margin of 10, and 335 is the
// middle of 40 to 630.
std::string MarksChart(const Report& report) {
  constexpr double kWidth = 640, kHeight = 250, kLeft = 40, kBottom = 40, kTop = 20;
  // At least 1, because this is the divisor of the bar heights: with no marked pupils the bars get
  // height 0 instead of a division by zero.
  const int most = std::max(1, *std::max_element(report.marks.begin(), report.marks.end()));
  // 590 units shared by 13 marks give about 45.4 each. A bar takes 70 % of its slot with 15 % left
  // free on either side, so the bar of mark 12 ends near 623, inside the axis.
  const double slot = (kWidth - kLeft - 10) / kMarkCount;
  const double plot = kHeight - kBottom - kTop;
  std::string s = "<svg class=\"marks-chart\" viewBox=\"0 0 640 250\" role=\"img\" aria-label=\"Розподіл оцінок\">\n";
  s += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(kHeight - kBottom) + "\" x2=\"630\" y2=\"" +
       Num(kHeight - kBottom) + "\" stroke=\"#5b6475\"/>\n";
  for (int mark = 0; mark < kMarkCount; ++mark) {
    const int n = report.marks[static_cast<std::size_t>(mark)];
    // `plot` is a double and comes first, so the division is not cut to an integer. With plot 190,
    // a fullest mark of 8 pupils and n = 2, the bar is 47.5 high and starts at y = 162.5.
    const double h = plot * n / most;
    const double x = kLeft + slot * mark + slot * 0.15;
    const double w = slot * 0.7;
    const double y = kHeight - kBottom - h;
    s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
         "\" fill=\"" + MarkColour(mark) + "\"><title>" + std::to_string(mark) + ": " + std::to_string(n) +
         "</title></rect>\n";
    // The count stands 4 units above its bar. The tallest bar starts at kTop = 20, which leaves
    // room for it, and an empty mark shows its 0 just above the axis.
    s += "<text x=\"" + Num(x + w / 2) + "\" y=\"" + Num(y - 4) + "\" font-size=\"12\" text-anchor=\"middle\">" +
         std::to_string(n) + "</text>\n";
    s += "<text x=\"" + Num(x + w / 2) + "\" y=\"" + Num(kHeight - kBottom + 16) +
         "\" font-size=\"13\" text-anchor=\"middle\">" + std::to_string(mark) + "</text>\n";
  }
  s += "<text x=\"335\" y=\"244\" font-size=\"12\" text-anchor=\"middle\">оцінка (0 — не атестовано)</text>\n";
  // The rotation centre repeats the text's own position (14, 115), so the label turns on the spot;
  // with another centre it would swing away from the axis.
  s += "<text x=\"14\" y=\"" + Num(kTop + plot / 2) + "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
       Num(kTop + plot / 2) + ")\">учнів</text>\n";
  s += "</svg>\n";
  return s;
}

// One chart of some items. Long item lists are drawn as several charts, so
// that each fits on a printed page.
std::string ItemsChart(std::span<const ItemRow> items) {
  constexpr double kRow = 20, kLeft = 90, kRight = 60, kWidth = 640;
  // The height follows the number of rows, and the extra 30 hold the percent labels: 30 items make
  // a chart 630 high. An empty span still gives a valid chart with the grid alone.
  const double height = kRow * static_cast<double>(items.size()) + 30;
  const double plot = kWidth - kLeft - kRight;
  std::string s = "<svg class=\"items-chart\" viewBox=\"0 0 640 " + Num(height) +
                  "\" role=\"img\" aria-label=\"Частка правильних відповідей за запитаннями\">\n";
  // The grid goes in before the bars, because SVG paints later elements over earlier ones. With a
  // plot width of 490 the lines stand at 90, 212.5, 335, 457.5 and 580.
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
    // The limits belong to the upper band: exactly 40 is yellow and exactly 70 is green.
    const std::string colour = share < 40 ? "#c0392b" : share < 70 ? "#d4ac0d" : "#52a447";
    s += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y + 13) + "\" font-size=\"12\" text-anchor=\"end\">" +
         HtmlEscape(item.key) + "</text>\n";
    // The tooltip shows the key but looks the question up by id, because a key such as B36#2
    // carries a suffix for the second asking that is no part of the record id.
    s += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(y + 2) + "\" width=\"" + Num(plot * share / 100.0) +
         "\" height=\"" + Num(kRow - 6) + "\" fill=\"" + colour + "\"><title>" + HtmlEscape(item.key) + ": " +
         HtmlEscape(QuestionFirstWords(item.id)) + "</title></rect>\n";
    // The percentage follows the end of the bar. At 100 % it starts at 584, and the right margin
    // of 60 is there to hold it.
    s += "<text x=\"" + Num(kLeft + plot * share / 100.0 + 4) + "\" y=\"" + Num(y + 13) + "\" font-size=\"11\">" +
         PercentText(share) + " %</text>\n";
    y += kRow;
  }
  s += "</svg>\n";
  return s;
}

// Facility (x, 0-100 %) against discrimination (y, -1 to 1), one point per
// item that has a discrimination; flagged items in red.
std::string ScatterChart(const ProgramItems& p) {
  constexpr double kLeft = 50, kRight = 620, kTop = 15, kBottom = 260;
  // Both scales are linear: facility 50 lands at x = 335. Discrimination is shifted from -1..1 to
  // 0..1 and turned over, so -1 lies at y = 260, 0 at 137.5 and 1 at 15.
  const auto x = [&](double facility) { return kLeft + (kRight - kLeft) * facility / 100.0; };
  const auto y = [&](double d) { return kBottom - (kBottom - kTop) * (d + 1.0) / 2.0; };
  std::string s = "<svg class=\"items-scatter\" viewBox=\"0 0 640 300\" role=\"img\" aria-label=\"" +
                  HtmlEscape("Легкість і розрізнення: " + p.program) + "\">\n";
  // The bands a good item sits in: facility 20-90 %, discrimination 0.2 and more.
  s += "<rect x=\"" + Num(x(20)) + "\" y=\"" + Num(y(1)) + "\" width=\"" + Num(x(90) - x(20)) + "\" height=\"" +
       Num(y(0.2) - y(1)) + "\" fill=\"#e8f5e3\"/>\n";
  // These lines come after the green field and before the points, so the field hides neither. 0.2
  // is listed beside the even steps because it is the lower edge of that field.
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
    // An item without a discrimination has no y position. Skipping it here is also what allows the
    // optional to be dereferenced below.
    if (!item.discrimination) continue;
    // The fill is partly transparent, so items with nearly equal figures show as a darker overlap
    // and not as a single point.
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
    // Slots count from 0 and options from 1. The slot of other answers is ruled out first, so it
    // cannot turn green even if key_option equals its position plus one.
    const bool right = slot != kOtherSlot && option == item.key_option;
    // Shares are drawn on a fixed scale of 0 to 100 %, not scaled to the largest, so the charts of
    // different items can be compared. A share of 40 gives a height of 30 and a top at y = 65.
    const double h = kPlot * share / 100.0;
    const double x = kLeft + kSlot * static_cast<double>(slot);
    const std::string label = slot == kOtherSlot ? "інше" : std::to_string(option);
    s += "<rect x=\"" + Num(x + 8) + "\" y=\"" + Num(kBottom - h) + "\" width=\"" + Num(kSlot - 16) + "\" height=\"" +
         Num(h) + "\" fill=\"" + (right ? "#52a447" : slot == kOtherSlot ? "#8e95a3" : "#c0392b") + "\"><title>" +
         HtmlEscape(label + ": " + PercentText(share) + " %") + "</title></rect>\n";
    s += "<text x=\"" + Num(x + kSlot / 2) + "\" y=\"" + Num(kBottom - h - 3) +
         "\" font-size=\"10\" text-anchor=\"middle\">" + PercentText(share) + "</text>\n";
    // The tick repeats what the green fill says, so the right option can still be told apart in a
    // print without colour.
    s += "<text x=\"" + Num(x + kSlot / 2) + "\" y=\"" + Num(kBottom + 14) + "\" font-size=\"12\" text-anchor=\"middle\">" +
         HtmlEscape(label) + (right ? " ✓" : "") + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace urok::report
