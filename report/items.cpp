#include "report/items.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pedtest/bank.h"
#include "report/questions.h"

namespace urok::report {
namespace {

// Variances this small are rounding noise of equal scores, not spread.
constexpr double kNoVariance = 1e-12;

// The pedtest record number of P01..P21, 0 for other ids.
int PedagogyNumber(const std::string& id) {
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

void Flag(ItemStats& item) {
  if (item.facility > 90.0) item.flags |= kFlagEasy;
  if (item.facility < 20.0) item.flags |= kFlagHard;
  if (item.discrimination && *item.discrimination < 0.2) item.flags |= kFlagLowDiscrimination;
  item.top_wrong = 0;
  int most = 0;
  for (int option = 1; option <= item.options; ++option) {
    const int n = item.chosen[static_cast<std::size_t>(option - 1)];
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

ProgramItems Analyse(const std::string& program, const std::vector<const JournalRecord*>& runs) {
  ProgramItems out;
  out.program = program;
  // Items in key order, each attempt's answers by item.
  std::map<std::string, std::size_t> index;
  std::vector<std::map<std::size_t, const Answer*>> answered(runs.size());
  for (std::size_t a = 0; a < runs.size(); ++a) {
    for (const KeyedAnswer& k : KeyAnswers(*runs[a])) {
      auto [it, added] = index.try_emplace(k.key, index.size());
      if (added) {
        ItemStats item;
        item.key = k.key;
        item.id = k.answer->id;
        item.options = PedagogyNumber(item.id) ? 3 : 4;
        out.items.push_back(item);
      }
      answered[a][it->second] = k.answer;
    }
  }
  const std::size_t k = out.items.size();
  std::vector<std::vector<int>> scores(runs.size(), std::vector<int>(k, 0));
  std::vector<int> totals(runs.size(), 0);
  for (std::size_t a = 0; a < runs.size(); ++a) {
    for (const auto& [i, answer] : answered[a]) {
      ItemStats& item = out.items[i];
      ++item.asked;
      if (answer->right) {
        ++item.right;
        scores[a][i] = 1;
        ++totals[a];
        // The key the program scored against, as the journal shows it.
        if (item.key_option == 0 && answer->number && *answer->number >= 1 && *answer->number <= item.options) {
          item.key_option = static_cast<int>(*answer->number);
        }
      }
      const bool option = answer->number && *answer->number >= 1 && *answer->number <= item.options;
      ++item.chosen[option ? static_cast<std::size_t>(*answer->number - 1) : kOtherSlot];
    }
  }
  std::vector<double> facility(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    ItemStats& item = out.items[i];
    if (item.key_option == 0) item.key_option = EditionKey(item.id);
    item.facility = item.asked == 0 ? 0.0 : 100.0 * item.right / item.asked;
    facility[i] = item.facility / 100.0;
    std::vector<double> x, y;
    for (std::size_t a = 0; a < runs.size(); ++a) {
      if (!answered[a].contains(i)) continue;
      x.push_back(scores[a][i]);
      y.push_back(totals[a] - scores[a][i]);
    }
    item.discrimination = Pearson(x, y);
    Flag(item);
  }
  out.test = SummariseTest(scores, facility);

  if (program == "pedtest") {
    static constexpr const char* kNotions[] = {"didactics", "methodology", "technology"};
    for (int n = 0; n < 3; ++n) {
      std::vector<std::size_t> mine;
      for (std::size_t i = 0; i < k; ++i) {
        const int number = PedagogyNumber(out.items[i].id);
        if (number && static_cast<int>(pedagogy::Record(number).notion) == n) mine.push_back(i);
      }
      std::vector<std::vector<int>> part(runs.size());
      std::vector<double> part_facility;
      for (const std::size_t i : mine) part_facility.push_back(facility[i]);
      for (std::size_t a = 0; a < runs.size(); ++a) {
        for (const std::size_t i : mine) part[a].push_back(scores[a][i]);
      }
      out.notions.push_back({kNotions[n], SummariseTest(part, part_facility)});
    }
  }

  std::stable_sort(out.items.begin(), out.items.end(), HardestFirst<ItemStats>);
  return out;
}

}  // namespace

std::optional<double> Pearson(std::span<const double> x, std::span<const double> y) {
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

TestStats SummariseTest(const std::vector<std::vector<int>>& item_scores, std::span<const double> facility) {
  TestStats t;
  t.attempts = static_cast<int>(item_scores.size());
  t.items = static_cast<int>(facility.size());
  if (t.attempts == 0) {
    t.no_kr20 = "немає спроб";
    return t;
  }
  std::vector<double> totals;
  for (const auto& row : item_scores) {
    int total = 0;
    for (const int s : row) total += s;
    totals.push_back(total);
  }
  for (const double v : totals) t.mean += v;
  t.mean /= static_cast<double>(totals.size());
  double variance = 0;
  for (const double v : totals) variance += (v - t.mean) * (v - t.mean);
  variance /= static_cast<double>(totals.size());
  t.sd = std::sqrt(variance);
  if (t.items < 2) {
    t.no_kr20 = "менше двох запитань";
  } else if (variance < kNoVariance) {
    t.no_kr20 = "усі учні мають однаковий бал: немає розкиду";
  } else {
    double pq = 0;
    for (const double p : facility) pq += p * (1 - p);
    const double k = t.items;
    t.kr20 = k / (k - 1) * (1 - pq / variance);
    // A negative KR-20 (items that pull against each other) is taken as 0
    // for the SEM, which is then the whole spread and never more.
    t.sem = t.sd * std::sqrt(1 - std::clamp(*t.kr20, 0.0, 1.0));
  }
  return t;
}

std::vector<ProgramItems> AnalyseItems(std::span<const JournalRecord> records, const Filter& filter) {
  std::map<std::string, std::vector<const JournalRecord*>> runs;
  for (const JournalRecord& r : records) {
    if (r.status != Status::kCompleted || r.answers.empty() || !Matches(r, filter)) continue;
    runs[r.program].push_back(&r);
  }
  std::vector<ProgramItems> out;
  for (const auto& [program, list] : runs) out.push_back(Analyse(program, list));
  return out;
}

}  // namespace urok::report
