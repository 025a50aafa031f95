// From journal records to the report's tables: one row per pupil and program
// with the latest completed attempt, the distribution of marks, and how often
// each question was answered right.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <span>
#include <string>
#include <vector>

#include "report/journal.h"

namespace urok::report {

// What the teacher asked for; empty fields do not filter.
struct Filter {
  std::string program{};  // exact program name
  std::string since{};    // YYYY-MM-DD: records of that local date and later
  std::string surname{};  // part of the surname, any case, і and i alike
};

bool Matches(const JournalRecord& record, const Filter& filter);

// One pupil's results in one program. The shown attempt is the latest
// completed one; a pupil who never completed the test is shown with the
// latest interrupted attempt. Records without a surname (pedtest asks none)
// are rows of their own.
struct PupilRow {
  const JournalRecord* shown = nullptr;
  int attempts = 0;     // all attempts that passed the filter
  int interrupted = 0;  // of them, ended early
  bool completed() const { return shown->status == Status::kCompleted; }
};

// One question of the item summary. An id asked twice in one run (infotest_e
// asks B36 twice) gives two items: B36 and B36#2.
struct ItemRow {
  std::string key;  // B10, B36#2
  std::string id;   // B10, B36: the record id
  int asked = 0;    // pupils who were asked it
  int right = 0;    // of them, answered right
  double share() const { return asked == 0 ? 0.0 : 100.0 * right / asked; }
};

// An answer with the item key it counts under within its run.
struct KeyedAnswer {
  std::string key;
  const Answer* answer = nullptr;
};

// The answers of one run with their item keys: the second asking of an id
// gets "#2", the third "#3", and so on.
std::vector<KeyedAnswer> KeyAnswers(const JournalRecord& record);

inline constexpr int kMarkCount = 13;  // marks 0..12

struct Report {
  std::vector<PupilRow> pupils;          // by program, then surname
  std::array<int, kMarkCount> marks{};   // pupils per mark, latest completed attempts
  int marked = 0;                        // pupils counted in `marks`
  std::vector<ItemRow> items;            // hardest first
  std::size_t records = 0;               // records that passed the filter
  // The shown records, which `pupils` point to.
  std::vector<std::shared_ptr<const JournalRecord>> kept;
};

// Builds the report one record at a time, keeping per pupil and program only
// the shown attempt and the counts: memory grows with the pupils, not with the
// records.
class ReportBuilder {
 public:
  explicit ReportBuilder(Filter filter) : filter_(std::move(filter)) {}
  // Adds a record as read (every record, filtered here); `record.order` must
  // grow from record to record.
  void Add(const JournalRecord& record);
  Report Finish();

 private:
  struct Row {
    std::shared_ptr<JournalRecord> shown;
    int attempts = 0;
    int interrupted = 0;
  };
  // Orders (program, surname key, n) whether its texts are held as strings
  // or looked up as views, so that a lookup builds no strings.
  struct RowKeyLess {
    using is_transparent = void;
    using View = std::tuple<std::string_view, std::string_view, std::size_t>;
    template <typename Key>
    static View AsView(const Key& k) {
      return View(std::get<0>(k), std::get<1>(k), std::get<2>(k));
    }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return AsView(a) < AsView(b);
    }
  };
  Filter filter_;
  std::map<std::tuple<std::string, std::string, std::size_t>, Row, RowKeyLess> rows_;
  // Runs without a surname are rows of their own that no later record
  // changes: kept without their answers, which are counted here at once.
  std::vector<std::pair<std::size_t, Row>> own_rows_;
  std::map<std::string, ItemRow, std::less<>> own_items_;
  std::size_t index_ = 0;
  std::size_t records_ = 0;
};

// The records that pass the filter, every pupil's rows, marks and items.
Report BuildReport(std::span<const JournalRecord> records, const Filter& filter);

// The attempts the item summary is made of: the shown attempts of the rows
// that completed a test run.
std::vector<const JournalRecord*> LatestCompletedRuns(const Report& report);

// Whether item `a` comes before `b` hardest first: the smaller share right
// (compared without rounding), then the more often asked, then by key. For
// any item type with `right`, `asked` and `key`.
template <typename Item>
bool HardestFirst(const Item& a, const Item& b) {
  const long long l = static_cast<long long>(a.right) * b.asked;
  const long long r = static_cast<long long>(b.right) * a.asked;
  if (l != r) return l < r;
  if (a.asked != b.asked) return a.asked > b.asked;
  return a.key < b.key;
}

// The item rows of some runs, hardest first (ties: more askings first, then
// by key).
std::vector<ItemRow> SummariseItems(std::span<const JournalRecord* const> runs);

// Counts the answers of one run into `items` by item key.
void CountItems(const JournalRecord& run, std::map<std::string, ItemRow, std::less<>>& items);

// A key that sorts Ukrainian surnames in alphabet order (і, ї, є, ґ in their
// places), then the rest by code point.
std::u32string CollationKey(std::string_view utf8);

}  // namespace urok::report
