// Item analysis: how each question of a test behaves over all completed
// attempts (facility, discrimination, the options chosen) and how consistent
// the whole test is (KR-20 and the standard error of measurement). What the
// keeper of a test bank reads to find questions that are too easy, too hard,
// misleading or wrongly keyed.
#pragma once

#include <array>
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

// The item-rest correlation of item scores (0/1) and rest scores; none when
// there are fewer than two pairs or either side has no variance.
std::optional<double> Pearson(std::span<const double> x, std::span<const double> y);

// The test figures of score vectors: `item_scores[a][i]` is 1 when attempt a
// answered item i right (items not asked count 0), `facility` the share (0-1)
// of each item.
TestStats SummariseTest(const std::vector<std::vector<int>>& item_scores, std::span<const double> facility);

}  // namespace urok::report
