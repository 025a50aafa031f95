#include "report/aggregate.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "report/text.h"
#include "codepage/cp866.h"

namespace urok::report {

bool Matches(const JournalRecord& record, const Filter& filter) {
  if (!filter.program.empty() && record.program != filter.program) return false;
  if (!filter.since.empty() && record.date < filter.since) return false;
  if (!filter.surname.empty() &&
      FoldForMatch(record.surname).find(FoldForMatch(filter.surname)) == std::string::npos) {
    return false;
  }
  return true;
}

std::u32string CollationKey(std::string_view utf8) {
  static constexpr std::u32string_view kAlphabet =
      U"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя";
  const std::string folded = FoldForMatch(utf8);
  std::u32string key;
  std::size_t i = 0;
  while (i < folded.size()) {
    const auto decoded = cp866::DecodeUtf8(folded, i);
    char32_t cp = decoded.value_or(0xFFFD);
    if (cp == 'i') cp = U'і';  // the programs store the Ukrainian і as the Latin i
    const std::size_t rank = kAlphabet.find(cp);
    key += rank == std::u32string_view::npos ? cp + 0x100 : static_cast<char32_t>(0x20 + rank);
  }
  return key;
}

std::vector<KeyedAnswer> KeyAnswers(const JournalRecord& record) {
  std::vector<KeyedAnswer> keyed;
  std::map<std::string, int> seen;
  for (const Answer& a : record.answers) {
    const int n = ++seen[a.id];
    keyed.push_back({n == 1 ? a.id : a.id + "#" + std::to_string(n), &a});
  }
  return keyed;
}

namespace {

// Later wins; the same second goes to the record read later.
bool Later(const JournalRecord& a, const JournalRecord& b) {
  return std::tie(a.utc_seconds, a.order) > std::tie(b.utc_seconds, b.order);
}

}  // namespace

Report BuildReport(std::span<const JournalRecord> records, const Filter& filter) {
  Report report;
  // Pupil key: program and folded surname; a record without a surname is a
  // pupil of its own.
  std::map<std::tuple<std::string, std::string, std::size_t>, PupilRow> rows;
  std::size_t index = 0;
  for (const JournalRecord& r : records) {
    ++index;
    if (!Matches(r, filter)) continue;
    ++report.records;
    std::string name = FoldForMatch(r.surname);
    const std::size_t own = name.empty() ? index : 0;
    PupilRow& row = rows[{r.program, std::move(name), own}];
    ++row.attempts;
    if (r.status == Status::kInterrupted) ++row.interrupted;
    const bool better = row.shown == nullptr ||
                        (r.status == Status::kCompleted && !row.completed()) ||
                        (r.status == row.shown->status && Later(r, *row.shown));
    if (better) row.shown = &r;
  }
  for (auto& [key, row] : rows) report.pupils.push_back(row);
  std::stable_sort(report.pupils.begin(), report.pupils.end(), [](const PupilRow& a, const PupilRow& b) {
    if (a.shown->program != b.shown->program) return a.shown->program < b.shown->program;
    const auto ka = CollationKey(a.shown->surname);
    const auto kb = CollationKey(b.shown->surname);
    if (ka != kb) return ka < kb;
    return std::tie(a.shown->utc_seconds, a.shown->order) < std::tie(b.shown->utc_seconds, b.shown->order);
  });
  for (const PupilRow& row : report.pupils) {
    if (row.completed() && row.shown->mark && *row.shown->mark >= 0 && *row.shown->mark < kMarkCount) {
      ++report.marks[static_cast<std::size_t>(*row.shown->mark)];
      ++report.marked;
    }
  }
  const auto runs = LatestCompletedRuns(report);
  report.items = SummariseItems(runs);
  return report;
}

std::vector<const JournalRecord*> LatestCompletedRuns(const Report& report) {
  std::vector<const JournalRecord*> runs;
  for (const PupilRow& row : report.pupils) {
    if (row.completed() && !row.shown->answers.empty()) runs.push_back(row.shown);
  }
  return runs;
}

std::vector<ItemRow> SummariseItems(std::span<const JournalRecord* const> runs) {
  std::map<std::string, ItemRow> items;
  for (const JournalRecord* run : runs) {
    for (const KeyedAnswer& k : KeyAnswers(*run)) {
      ItemRow& item = items[k.key];
      item.key = k.key;
      item.id = k.answer->id;
      ++item.asked;
      if (k.answer->right) ++item.right;
    }
  }
  std::vector<ItemRow> out;
  for (auto& [key, item] : items) out.push_back(item);
  std::stable_sort(out.begin(), out.end(), HardestFirst<ItemRow>);
  return out;
}

}  // namespace urok::report
