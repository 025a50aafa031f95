// Item analysis: how each question of a test behaves over all completed
// attempts (facility, discrimination, the options chosen) and how consistent
// the whole test is (KR-20 and the standard error of measurement). What the
// keeper of a test bank reads to find questions that are too easy, too hard,
// misleading or wrongly keyed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/aggregate.h"

namespace urok::report {

// Below this many attempts the figures are shown but are not yet meaningful.
inline constexpr int kMeaningfulAttempts = 5;

// The flags of an item, as bits.
enum ItemFlag : unsigned {
  kFlagEasy = 1u << 0,            // facility above 90 %
  kFlagHard = 1u << 1,            // facility below 20 %
  kFlagLowDiscrimination = 1u << 2,  // discrimination below 0.2
  kFlagWrongBeatsKey = 1u << 3,   // a wrong option chosen more often than the right one
};

// The choices of one item: options 1-4, then "other" (a number that is no
// option of the question, or a word that is no number).
inline constexpr std::size_t kOptionSlots = 5;
inline constexpr std::size_t kOtherSlot = 4;

struct ItemStats {
  std::string key;    // B10, B36#2
  std::string id;     // B10, B36: the record id
  int asked = 0;      // attempts in which it was asked
  int right = 0;      // of them, answered right
  double facility = 0;                 // right / asked, 0-100 %
  std::optional<double> discrimination;  // item-rest correlation; none without variance
  int options = 4;    // how many options the question has (pedtest: 3)
  int key_option = 0;  // the right option, 0 when unknown
  std::array<int, kOptionSlots> chosen{};  // askings per option 1-4 and other
  int top_wrong = 0;  // the wrong option chosen most (lowest number on ties), 0 when none was
  unsigned flags = 0;
  double share(std::size_t slot) const { return asked == 0 ? 0.0 : 100.0 * chosen[slot] / asked; }
};

// The figures of a whole test, or of one notion of pedtest. Scores are
// numbers of right answers.
struct TestStats {
  int attempts = 0;
  int items = 0;        // k
  double mean = 0;
  double sd = 0;        // population standard deviation
  std::optional<double> kr20;
  std::optional<double> sem;
  std::string no_kr20;  // why there is no KR-20, when there is none
};

struct NotionStats {
  std::string name;  // didactics, methodology, technology
  TestStats test;
};

// The analysis of one program.
struct ProgramItems {
  std::string program;
  std::vector<ItemStats> items;  // hardest first
  TestStats test;
  std::vector<NotionStats> notions;  // pedtest only
};

// The completed attempts with answers among `records` that pass the filter,
// every attempt of every pupil, one analysis per program in name order.
std::vector<ProgramItems> AnalyseItems(std::span<const JournalRecord> records, const Filter& filter);

// The item analysis built one record at a time: per program and item only
// counts and sums are kept (never the attempts), so memory grows with the
// programs and questions, not with the records.
class ItemAnalyser {
 public:
  explicit ItemAnalyser(Filter filter) : filter_(std::move(filter)) {}
  void Add(const JournalRecord& record);
  std::vector<ProgramItems> Finish();

 private:
  struct Sums {
    std::int64_t n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
  };
  struct Item {
    ItemStats stats;
    Sums pair;  // the item's score x and the rest score y over its askings
    int notion = -1;  // pedtest: the notion its question belongs to
    std::uint64_t stamp = 0;  // the last attempt that asked it
  };
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Program {
    std::vector<Item> items;  // in the order first asked
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> index;
    std::int64_t attempts = 0, total = 0, total_squares = 0;
    std::array<std::int64_t, 3> notion_total{}, notion_squares{};
  };
  std::size_t Intern(Program& program, std::string_view key, const std::string& id);
  static ProgramItems Summarise(const std::string& name, Program& program);

  Filter filter_;
  std::map<std::string, Program, std::less<>> programs_;
  std::uint64_t attempt_ = 0;
  std::vector<std::pair<std::size_t, const Answer*>> asked_;  // the current attempt's items
};

// The test figures from the totals' count, sum and sum of squares.
TestStats SummariseTotals(std::int64_t attempts, std::int64_t total, std::int64_t total_squares,
                          std::span<const double> facility);

// The item-rest correlation of item scores (0/1) and rest scores; none when
// there are fewer than two pairs or either side has no variance.
std::optional<double> Pearson(std::span<const double> x, std::span<const double> y);

// The test figures of score vectors: `item_scores[a][i]` is 1 when attempt a
// answered item i right (items not asked count 0), `facility` the share (0-1)
// of each item.
TestStats SummariseTest(const std::vector<std::vector<int>>& item_scores, std::span<const double> facility);

}  // namespace urok::report
