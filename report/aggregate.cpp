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

// What a row shows of a run without a surname: everything but its answers
// (counted at once), its record id and its journal's name.
void CopyShown(const JournalRecord& r, JournalRecord& out) {
  out.time = r.time;
  out.utc_seconds = r.utc_seconds;
  out.date = r.date;
  out.host = r.host;
  out.program = r.program;
  out.school_year = r.school_year;
  out.surname = r.surname;
  out.status = r.status;
  out.asked = r.asked;
  out.correct = r.correct;
  out.percent = r.percent;
  out.mark = r.mark;
  out.notions = r.notions;
  out.ticket = r.ticket;
  out.line = r.line;
  out.order = r.order;
}

}  // namespace

void ReportBuilder::Add(const JournalRecord& r) {
  ++index_;
  if (!Matches(r, filter_)) return;
  ++records_;
  // Pupil key: program and folded surname; a record without a surname is a
  // pupil of its own.
  const std::string name = FoldForMatch(r.surname);
  if (name.empty()) {
    Row row;
    row.attempts = 1;
    row.interrupted = r.status == Status::kInterrupted ? 1 : 0;
    auto kept = std::make_shared<JournalRecord>();
    CopyShown(r, *kept);
    row.shown = std::move(kept);
    if (r.status == Status::kCompleted && !r.answers.empty()) CountItems(r, own_items_);
    own_rows_.emplace_back(index_, std::move(row));
    return;
  }
  const auto key = std::make_tuple(std::string_view(r.program), std::string_view(name), std::size_t{0});
  auto it = rows_.find(key);
  if (it == rows_.end()) it = rows_.emplace(std::make_tuple(r.program, name, std::size_t{0}), Row{}).first;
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
  // The rows in key order (program, folded surname, then the runs without a
  // surname in the order read), as the sort below expects for its ties.
  std::stable_sort(own_rows_.begin(), own_rows_.end(), [](const auto& a, const auto& b) {
    return a.second.shown->program < b.second.shown->program;
  });
  auto own = own_rows_.begin();
  const auto take = [&](Row& row) {
    report.pupils.push_back(PupilRow{row.shown.get(), row.attempts, row.interrupted});
    report.kept.push_back(std::move(row.shown));
  };
  for (auto& [key, row] : rows_) {
    for (; own != own_rows_.end() && own->second.shown->program <= std::get<0>(key); ++own) take(own->second);
    take(row);
  }
  for (; own != own_rows_.end(); ++own) take(own->second);
  rows_.clear();
  own_rows_.clear();
  // Sorted by program, then surname in alphabet order, then time: the
  // surnames' keys made once, not at each comparison.
  std::vector<std::u32string> keys;
  keys.reserve(report.pupils.size());
  for (const PupilRow& row : report.pupils) keys.push_back(CollationKey(row.shown->surname));
  std::vector<std::size_t> order(report.pupils.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t ia, std::size_t ib) {
    const JournalRecord& a = *report.pupils[ia].shown;
    const JournalRecord& b = *report.pupils[ib].shown;
    if (a.program != b.program) return a.program < b.program;
    if (keys[ia] != keys[ib]) return keys[ia] < keys[ib];
    return std::tie(a.utc_seconds, a.order) < std::tie(b.utc_seconds, b.order);
  });
  std::vector<PupilRow> sorted;
  sorted.reserve(order.size());
  for (const std::size_t i : order) sorted.push_back(report.pupils[i]);
  report.pupils = std::move(sorted);
  for (const PupilRow& row : report.pupils) {
    if (row.completed() && row.shown->mark && *row.shown->mark >= 0 && *row.shown->mark < kMarkCount) {
      ++report.marks[static_cast<std::size_t>(*row.shown->mark)];
      ++report.marked;
    }
  }
  // The item summary: the runs without a surname counted as they came, the
  // pupils' shown runs now.
  std::map<std::string, ItemRow, std::less<>> items = std::move(own_items_);
  for (const JournalRecord* run : LatestCompletedRuns(report)) CountItems(*run, items);
  for (auto& [key, item] : items) report.items.push_back(item);
  std::stable_sort(report.items.begin(), report.items.end(), HardestFirst<ItemRow>);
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

void CountItems(const JournalRecord& run, std::map<std::string, ItemRow, std::less<>>& items) {
  for (std::size_t a = 0; a < run.answers.size(); ++a) {
    const Answer& answer = run.answers[a];
    // The n-th asking of an id in this run counts as "id#n" from the second.
    int n = 1;
    for (std::size_t b = 0; b < a; ++b) n += run.answers[b].id == answer.id ? 1 : 0;
    const std::string key = n == 1 ? answer.id : answer.id + "#" + std::to_string(n);
    auto it = items.find(std::string_view(key));
    if (it == items.end()) {
      it = items.emplace(key, ItemRow{}).first;
      it->second.key = key;
      it->second.id = answer.id;
    }
    ++it->second.asked;
    if (answer.right) ++it->second.right;
  }
}

std::vector<ItemRow> SummariseItems(std::span<const JournalRecord* const> runs) {
  std::map<std::string, ItemRow, std::less<>> items;
  for (const JournalRecord* run : runs) CountItems(*run, items);
  std::vector<ItemRow> out;
  for (auto& [key, item] : items) out.push_back(item);
  std::stable_sort(out.begin(), out.end(), HardestFirst<ItemRow>);
  return out;
}

}  // namespace urok::report
