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

void ReportBuilder::Add(const JournalRecord& r) {
  ++index_;
  if (!Matches(r, filter_)) return;
  ++records_;
  // Pupil key: program and folded surname; a record without a surname is a
  // pupil of its own.
  const std::string name = FoldForMatch(r.surname);
  const std::size_t own = name.empty() ? index_ : 0;
  const auto key = std::make_tuple(std::string_view(r.program), std::string_view(name), own);
  auto it = rows_.find(key);
  if (it == rows_.end()) it = rows_.emplace(std::make_tuple(r.program, name, own), Row{}).first;
  Row& row = it->second;
  ++row.attempts;
  if (r.status == Status::kInterrupted) ++row.interrupted;
  const bool better = row.shown == nullptr ||
                      (r.status == Status::kCompleted && row.shown->status != Status::kCompleted) ||
                      (r.status == row.shown->status && Later(r, *row.shown));
  if (!better) return;
  if (row.shown == nullptr) row.shown = std::make_shared<JournalRecord>(r);
  else *row.shown = r;  // reuses the kept record's storage
}

Report ReportBuilder::Finish() {
  Report report;
  report.records = records_;
  for (auto& [key, row] : rows_) {
    report.pupils.push_back(PupilRow{row.shown.get(), row.attempts, row.interrupted});
    report.kept.push_back(std::move(row.shown));
  }
  rows_.clear();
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

Report BuildReport(std::span<const JournalRecord> records, const Filter& filter) {
  ReportBuilder builder(filter);
  for (const JournalRecord& r : records) builder.Add(r);
  return builder.Finish();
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
