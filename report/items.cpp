/*
 * Turns completed journal attempts into statistics for each question and for the whole test.
 * AnalyseItems passes the records one by one to ItemAnalyser::Add, which folds each attempt into
 * integer counts and sums per program; Finish then has Summarise derive percentages, correlations,
 * flags and KR-20 from them. All Add calls must come before Finish, since it empties the gathered
 * programs. Pearson and SummariseTest work from plain score vectors instead, the latter sharing
 * SummariseTotals with the analyser.
 */
#include "report/items.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "pedtest/bank.h"
#include "report/questions.h"

namespace urok::report {
namespace {

// Variances this small are rounding noise of equal scores, not spread.
constexpr double kNoVariance = 1e-12;

// The pedtest record number of P01..P21, 0 for other ids.
int PedagogyNumber(const std::string& id) {
  // The length test comes first, so the three index reads stay inside the string. P07 gives 7; P00
  // passes this line but fails the range test below and gives 0.
  if (id.size() != 3 || id[0] != 'P' || id[1] < '0' || id[1] > '9' || id[2] < '0' || id[2] > '9') return 0;
  const int n = (id[1] - '0') * 10 + (id[2] - '0');
  return n >= 1 && n <= pedagogy::kQuestionCount ? n : 0;
}

// The right option of a record from the edition data, 0 when unknown.
int EditionKey(const std::string& id) {
  if (const QuestionRecord* r = InformaticsRecord(id)) return r->correct;
  if (const int n = PedagogyNumber(id)) return pedagogy::Record(n).correct;
  return 0;
}

// Needs facility, discrimination and key_option to be set already. Bits are only added, and the
// limits are strict: exactly 90 % is not flagged as easy.
void Flag(ItemStats& item) {
  if (item.facility > 90.0) item.flags |= kFlagEasy;
  if (item.facility < 20.0) item.flags |= kFlagHard;
  if (item.discrimination && *item.discrimination < 0.2) item.flags |= kFlagLowDiscrimination;
  item.top_wrong = 0;
  int most = 0;
  for (int option = 1; option <= item.options; ++option) {
    const int n = item.chosen[static_cast<std::size_t>(option - 1)];
    // With counts 4, 7, 7, 1 and key 1, top_wrong becomes 2, and 7 > 4 then sets
    // kFlagWrongBeatsKey. With an unknown key (0) no option is passed over and that flag stays
    // off.
    if (option != item.key_option && n > most) {
      most = n;
      item.top_wrong = option;
    }
  }
  if (item.key_option > 0 && item.top_wrong > 0 &&
      most > item.chosen[static_cast<std::size_t>(item.key_option - 1)]) {
    item.flags |= kFlagWrongBeatsKey;
  }
}

}  // namespace

std::optional<double> Pearson(std::span<const double> x, std::span<const double> y) {
  // Surplus values of the longer span are ignored.
  const std::size_t n = std::min(x.size(), y.size());
  if (n < 2) return std::nullopt;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  if (sxx < kNoVariance || syy < kNoVariance) return std::nullopt;
  return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

// The item count comes from the size of facility, not from the rows, so it needs one entry per
// item.
TestStats SummariseTest(const std::vector<std::vector<int>>& item_scores, std::span<const double> facility) {
  std::int64_t total = 0, total_squares = 0;
  for (const auto& row : item_scores) {
    std::int64_t score = 0;
    for (const int s : row) score += s;
    total += score;
    total_squares += score * score;
  }
  return SummariseTotals(static_cast<std::int64_t>(item_scores.size()), total, total_squares, facility);
}

// Returns a position rather than a reference, because a later push_back may move the items. The
// number is looked up from the plain id, so a repeat such as P05#2 still gets its three options
// and its notion.
std::size_t ItemAnalyser::Intern(Program& program, std::string_view key, const std::string& id) {
  if (const auto it = program.index.find(key); it != program.index.end()) return it->second;
  const std::size_t i = program.items.size();
  program.index.emplace(std::string(key), i);
  Item item;
  item.stats.key = std::string(key);
  item.stats.id = id;
  const int number = PedagogyNumber(id);
  item.stats.options = number ? 3 : 4;
  if (number) item.notion = static_cast<int>(pedagogy::Record(number).notion);
  program.items.push_back(std::move(item));
  return i;
}

// Works in two passes: the first finds the items and the attempt's total, which the second needs
// for every rest score.
void ItemAnalyser::Add(const JournalRecord& r) {
  if (r.status != Status::kCompleted || r.answers.empty() || !Matches(r, filter_)) return;
  auto found = programs_.find(std::string_view(r.program));
  if (found == programs_.end()) found = programs_.emplace(r.program, Program{}).first;
  Program& p = found->second;
  const bool pedtest = r.program == "pedtest";
  // Counting starts at 1, so the stamp 0 of a new item never matches the current attempt.
  ++attempt_;
  // Each answer's item: an id asked again in the same attempt counts under
  // B36#2, B36#3 and so on.
  asked_.clear();
  int total = 0;
  for (const Answer& a : r.answers) {
    std::size_t i = Intern(p, a.id, a.id);
    // A third B36 finds B36 and B36#2 already stamped by this attempt and moves on to B36#3.
    for (int n = 2; p.items[i].stamp == attempt_; ++n) i = Intern(p, a.id + "#" + std::to_string(n), a.id);
    p.items[i].stamp = attempt_;
    asked_.emplace_back(i, &a);
    if (a.right) ++total;
  }
  std::array<std::int64_t, 3> notion_total{};
  for (const auto& [i, answer] : asked_) {
    Item& item = p.items[i];
    ItemStats& stats = item.stats;
    ++stats.asked;
    const int x = answer->right ? 1 : 0;
    if (answer->right) {
      ++stats.right;
      // The key the program scored against, as the journal shows it.
      if (stats.key_option == 0 && answer->number && *answer->number >= 1 && *answer->number <= stats.options) {
        stats.key_option = static_cast<int>(*answer->number);
      }
      if (pedtest && item.notion >= 0) ++notion_total[static_cast<std::size_t>(item.notion)];
    }
    const bool option = answer->number && *answer->number >= 1 && *answer->number <= stats.options;
    // A missing or out-of-range number counts as other; for a three-option question that includes
    // 4.
    ++stats.chosen[option ? static_cast<std::size_t>(*answer->number - 1) : kOtherSlot];
    // The item's own point is taken out, so it cannot correlate with itself: with 12 right in all,
    // a right answer gives y = 11 and a wrong one y = 12.
    const std::int64_t y = total - x;
    Sums& s = item.pair;
    ++s.n;
    s.x += x;
    s.y += y;
    s.xx += x * x;
    s.yy += y * y;
    s.xy += x * y;
  }
  ++p.attempts;
  p.total += total;
  p.total_squares += std::int64_t{total} * total;
  for (std::size_t n = 0; n < 3; ++n) {
    p.notion_total[n] += notion_total[n];
    p.notion_squares[n] += notion_total[n] * notion_total[n];
  }
}

namespace {

__extension__ typedef __int128 Int128;  // exact products of 64-bit sums

// n times the sum of squared deviations, from the sums: exact in integers.
Int128 Spread(std::int64_t n, std::int64_t sum, std::int64_t squares) {
  // Scores 1, 2, 3 give 3 * 14 - 6 * 6 = 6. Equal scores give exactly 0, so callers can compare
  // with zero without a tolerance.
  return static_cast<Int128>(n) * squares - static_cast<Int128>(sum) * sum;
}

}  // namespace

ProgramItems ItemAnalyser::Summarise(const std::string& name, Program& p) {
  ProgramItems out;
  out.program = name;
  const std::size_t k = p.items.size();
  std::vector<double> facility(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    ItemStats& item = p.items[i].stats;
    // A key seen in the journal wins; the edition data only fills the gap when no right answer
    // carried a usable number.
    if (item.key_option == 0) item.key_option = EditionKey(item.id);
    item.facility = item.asked == 0 ? 0.0 : 100.0 * item.right / item.asked;
    facility[i] = item.facility / 100.0;
    const Sums& s = p.items[i].pair;
    item.discrimination.reset();
    const Int128 sxx = Spread(s.n, s.x, s.xx);
    const Int128 syy = Spread(s.n, s.y, s.yy);
    if (s.n >= 2 && sxx > 0 && syy > 0) {
      const Int128 sxy = static_cast<Int128>(s.n) * s.xy - static_cast<Int128>(s.x) * s.y;
      // The factor n cancels out. Pairs (1, 3) and (0, 1) give sxx = 1, syy = 4, sxy = 2, so 2 /
      // sqrt(4) = 1. The product under the root is taken in double because two 128-bit values may
      // overflow one.
      item.discrimination = std::clamp(
          static_cast<double>(sxy) / std::sqrt(static_cast<double>(sxx) * static_cast<double>(syy)), -1.0, 1.0);
    }
    Flag(item);
    // Moves the stats out of the program, so it can be summarised only once; the notion stays
    // behind for the loop below.
    out.items.push_back(std::move(item));
  }
  out.test = SummariseTotals(p.attempts, p.total, p.total_squares, facility);
  if (name == "pedtest") {
    static constexpr const char* kNotions[] = {"didactics", "methodology", "technology"};
    for (int n = 0; n < 3; ++n) {
      std::vector<double> part_facility;
      for (std::size_t i = 0; i < k; ++i) {
        // facility still runs parallel to p.items here, as only out.items gets sorted.
        if (p.items[i].notion == n) part_facility.push_back(facility[i]);
      }
      const auto u = static_cast<std::size_t>(n);
      out.notions.push_back(
          {kNotions[n], SummariseTotals(p.attempts, p.notion_total[u], p.notion_squares[u], part_facility)});
    }
  }
  std::stable_sort(out.items.begin(), out.items.end(), HardestFirst<ItemStats>);
  return out;
}

std::vector<ProgramItems> ItemAnalyser::Finish() {
  std::vector<ProgramItems> out;
  for (auto& [name, program] : programs_) out.push_back(Summarise(name, program));
  // The stats were moved out, so what remains must not be summarised again.
  programs_.clear();
  return out;
}

TestStats SummariseTotals(std::int64_t attempts, std::int64_t total, std::int64_t total_squares,
                          std::span<const double> facility) {
  TestStats t;
  t.attempts = static_cast<int>(attempts);
  t.items = static_cast<int>(facility.size());
  // Returns before the divisions by n; mean and sd stay 0.
  if (t.attempts == 0) {
    t.no_kr20 = "немає спроб";
    return t;
  }
  const auto n = static_cast<double>(attempts);
  t.mean = static_cast<double>(total) / n;
  const Int128 spread = Spread(attempts, total, total_squares);
  // The spread already holds one factor n, hence n squared.
  const double variance = static_cast<double>(spread) / (n * n);
  t.sd = std::sqrt(variance);
  // One item would make k - 1 zero, and equal totals would make the variance zero. Mean and sd are
  // still reported in both cases.
  if (t.items < 2) {
    t.no_kr20 = "менше двох запитань";
  } else if (spread == 0) {
    t.no_kr20 = "усі учні мають однаковий бал: немає розкиду";
  } else {
    double pq = 0;
    for (const double p : facility) pq += p * (1 - p);
    const double k = t.items;
    // Two items, one attempt with both right and one with both wrong: pq = 0.5, variance = 1, so
    // KR-20 = 2 * (1 - 0.5) = 1 and the SEM is 0.
    t.kr20 = k / (k - 1) * (1 - pq / variance);
    // A negative KR-20 (items that pull against each other) is taken as 0
    // for the SEM, which is then the whole spread and never more.
    t.sem = t.sd * std::sqrt(1 - std::clamp(*t.kr20, 0.0, 1.0));
  }
  return t;
}

// Record order decides the first-asked order of items and, if right answers carry different
// numbers, which becomes the key.
std::vector<ProgramItems> AnalyseItems(std::span<const JournalRecord> records, const Filter& filter) {
  ItemAnalyser analyser(filter);
  for (const JournalRecord& r : records) analyser.Add(r);
  return analyser.Finish();
}

}  // namespace urok::report
