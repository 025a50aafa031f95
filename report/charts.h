// The SVG charts of the HTML report. Each is a whole <svg> element with its
// own viewBox, ready to be put into a <figure>; every text from a journal in
// it is escaped.
#pragma once

#include <span>
#include <string>

#include "report/aggregate.h"
#include "report/items.h"

namespace urok::report {

// How many pupils got each mark, as coloured bars.
std::string MarksChart(const Report& report);

// The share right of each of some items, as bars. Long item lists are drawn
// as several charts, so that each fits on a printed page.
std::string ItemsChart(std::span<const ItemRow> items);

// Facility (x, 0-100 %) against discrimination (y, -1 to 1), one point per
// item that has a discrimination; flagged items in red.
std::string ScatterChart(const ProgramItems& p);

// The options of one item as bars: the right one green, wrong ones red.
std::string OptionsChart(const ItemStats& item);

}  // namespace urok::report
