// From records to the report's rows: the latest completed attempt per pupil and
// program, attempts counted, filters, marks and the item summary.
#include "report/aggregate.h"

#include <gtest/gtest.h>

#include "report/tests/journal_fixture.h"

namespace urok::report {
namespace {

using namespace testing_journal;

// Finds the first row whose shown attempt has exactly this program and surname, with no folding of
// case or blanks; nullptr if there is none. The pointer leads into r.pupils, so the report must
// outlive it: keep the report in a variable, not a temporary.
const PupilRow* Row(const Report& r, const std::string& program, const std::string& surname) {
  for (const PupilRow& row : r.pupils) {
    if (row.shown->program == program && row.shown->surname == surname) return &row;
  }
  return nullptr;
}

// All four records must fold into one row. The attempt of 10:30 wins over the completed one of
// 10:00 by time and over the one of 11:00 by status, so neither the last record nor the latest
// time alone would give the expected mark of 7.
TEST(Aggregate, LatestCompletedAttemptAndAttemptsCounted) {
  const auto records = Records({
      // Shown out of time order: the journal of several PCs is not sorted.
      Attempt{.time = "2026-12-16T10:30:00+02:00", .answers = "B01:2:1;B02:3:1", .mark = 7},
      Attempt{.time = "2026-12-16T10:00:00+02:00", .answers = "B01:2:0;B02:3:0", .mark = 0},
      // Later, but interrupted: never the shown attempt while a completed one exists.
      Attempt{.time = "2026-12-16T11:00:00+02:00", .status = "interrupted", .answers = "B01:1:0", .asked = 2},
      // Same pupil typed another way: blanks and case differ, Cyrillic і for Latin i.
      Attempt{.time = "2026-12-16T10:40:00+02:00", .surname = "  шевченко ", .status = "interrupted",
          .answers = "", .asked = 0},
  });
  const Report r = BuildReport(records, {});
  ASSERT_EQ(r.pupils.size(), 1u);
  const PupilRow& row = r.pupils[0];
  EXPECT_EQ(row.shown->time, "2026-12-16T10:30:00+02:00");
  EXPECT_EQ(row.shown->mark, 7);
  // Attempts include the interrupted ones: two completed, plus those of 11:00 and 10:40, which are
  // also counted apart on the next line.
  EXPECT_EQ(row.attempts, 4);
  EXPECT_EQ(row.interrupted, 2);
  EXPECT_TRUE(row.completed());
}

// The two criteria disagree on purpose: as text 12:00 sorts after 11:00, but in UTC it is an hour
// earlier. Mark 0 can therefore only come from comparing instants; comparing the strings would
// give 1.
TEST(Aggregate, LatestIsByInstantAcrossTimeZones) {
  const auto records = Records({
      Attempt{.time = "2026-12-16T12:00:00+02:00", .answers = "B01:2:1", .mark = 1},  // 10:00 UTC
      Attempt{.time = "2026-12-16T11:00:00+00:00", .answers = "B01:2:0", .mark = 0},  // 11:00 UTC, later
  });
  EXPECT_EQ(BuildReport(records, {}).pupils[0].shown->mark, 0);
}

// With no completed attempt to prefer, the row falls back to the later interrupted run, recognised
// by its asked value of 3 against 1. The pupil stays listed but adds nothing to the marks or the
// item summary.
TEST(Aggregate, OnlyInterruptedShowsTheLatestInterrupted) {
  const auto records = Records({
      Attempt{.time = "2026-12-16T10:00:00+02:00", .status = "interrupted", .answers = "B01:2:1", .asked = 1},
      Attempt{.time = "2026-12-16T10:05:00+02:00", .status = "interrupted", .answers = "B01:2:1;B02:1:0",
          .asked = 3},
  });
  const Report r = BuildReport(records, {});
  ASSERT_EQ(r.pupils.size(), 1u);
  EXPECT_FALSE(r.pupils[0].completed());
  EXPECT_EQ(r.pupils[0].shown->asked, 3);
  EXPECT_EQ(r.marked, 0);          // no mark counted for a test never finished
  EXPECT_TRUE(r.items.empty());    // nor its answers
}

// The same surname in two programs gives two rows. Two runs without a surname in one program also
// give two, since nothing shows that they belong to one person; merging them would leave three
// rows.
TEST(Aggregate, PupilsAreKeptApartByProgramAndAnonymousRunsStandAlone) {
  const auto records = Records({
      Attempt{.program = "infotest_a"}, Attempt{.program = "infotest_b"},
      Attempt{.program = "pedtest", .surname = "", .answers = "P01:1:1"},
      Attempt{.program = "pedtest", .surname = "", .answers = "P01:2:0"},
  });
  const Report r = BuildReport(records, {});
  ASSERT_EQ(r.pupils.size(), 4u);
  EXPECT_TRUE(Row(r, "infotest_a", "Шевченко"));
  EXPECT_TRUE(Row(r, "infotest_b", "Шевченко"));
  // The infotest rows come first, so indexes 2 and 3 are the anonymous runs, each with a single
  // attempt.
  EXPECT_EQ(r.pupils[2].attempts, 1);
  EXPECT_EQ(r.pupils[3].attempts, 1);
}

// The first two records lie one second apart on either side of midnight, which pins the start of
// the since day as inclusive. The filter also acts before attempts are counted: from 2026-12-15
// on, the first pupil has 1 attempt, not 2.
TEST(Aggregate, Filters) {
  const auto records = Records({
      Attempt{.time = "2026-12-14T23:59:59+02:00", .surname = "Кузьмiн Петро", .answers = "B01:1:1", .mark = 3},
      Attempt{.time = "2026-12-15T00:00:00+02:00", .surname = "Кузьмiн Петро", .answers = "B01:1:0", .mark = 0},
      Attempt{.time = "2026-12-15T09:00:00+02:00", .program = "infotest_b", .surname = "Ярош"},
  });
  struct Case {
    Filter filter;
    // In the order the report gives the rows, as the vectors are compared whole.
    std::vector<std::string> rows;  // program/surname/attempts
  };
  const std::vector<Case> cases = {
      {{}, {"infotest_a/Кузьмiн Петро/2", "infotest_b/Ярош/1"}},
      {{.program = "infotest_b"}, {"infotest_b/Ярош/1"}},
      {{.program = "infotest"}, {}},  // names are matched whole
      {{.since = "2026-12-15"}, {"infotest_a/Кузьмiн Петро/1", "infotest_b/Ярош/1"}},
      {{.since = "2026-12-16"}, {}},
      // Cyrillic і and Latin i alike, any case, part of the name.
      {{.surname = "КУЗЬМІН"}, {"infotest_a/Кузьмiн Петро/2"}},
      {{.surname = "петро"}, {"infotest_a/Кузьмiн Петро/2"}},
      {{.since = "2026-12-15", .surname = "Ярош"}, {"infotest_b/Ярош/1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const PupilRow& row : BuildReport(records, c.filter).pupils) {
      rows.push_back(row.shown->program + "/" + row.shown->surname + "/" + std::to_string(row.attempts));
    }
    // The filter's three fields are printed on failure, since the loop goes on through the
    // remaining cases and the rows alone would not tell which one failed.
    EXPECT_EQ(rows, c.rows) << c.filter.program << "|" << c.filter.since << "|" << c.filter.surname;
  }
}

// Only the shown attempt's mark enters the distribution: pupil А has 12 and, later, 11, so
// marks[11] is 1 and marks[12] stays 0. A mark of 0 is counted like any other, while -1 is left
// out, which makes marked 2 for three rows.
TEST(Aggregate, MarkDistributionCountsEachPupilOnce) {
  const auto records = Records({
      Attempt{.surname = "А", .answers = "B01:1:1", .mark = 12},
      Attempt{.time = "2026-12-16T11:00:00+02:00", .surname = "А", .answers = "B01:1:1", .mark = 11},
      Attempt{.surname = "Б", .answers = "B01:1:0", .mark = 0},
      Attempt{.program = "pedtest", .surname = "", .answers = "P01:1:1", .mark = -1},
  });
  const Report r = BuildReport(records, {});
  EXPECT_EQ(r.marked, 2);
  EXPECT_EQ(r.marks[11], 1);
  EXPECT_EQ(r.marks[12], 0);
  EXPECT_EQ(r.marks[0], 1);
}

// Counting А, Б and the later run of В gives B01 2 of 3, B02 1 of 3 and B03 1 of 3. Were the older
// run of В added, asked would be 4; were the interrupted run of Г added too, 5.
TEST(Aggregate, ItemsFromLatestCompletedRunsHardestFirst) {
  const auto records = Records({
      Attempt{.surname = "А", .answers = "B01:1:1;B02:1:0;B03:1:1"},
      Attempt{.surname = "Б", .answers = "B01:1:1;B02:1:0;B03:1:0"},
      Attempt{.surname = "В", .answers = "B01:1:0;B02:1:1;B03:1:0"},
      // An older attempt of В does not count, nor does an interrupted one.
      Attempt{.time = "2026-12-16T09:00:00+02:00", .surname = "В", .answers = "B01:1:1;B02:1:1;B03:1:1"},
      Attempt{.time = "2026-12-16T12:00:00+02:00", .surname = "Г", .status = "interrupted",
          .answers = "B01:1:1;B02:1:1;B03:1:1"},
  });
  const Report r = BuildReport(records, {});
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.items[0].key, "B02");  // 1 of 3; B03 also 1 of 3, ties by key
  EXPECT_EQ(r.items[0].right, 1);
  EXPECT_EQ(r.items[0].asked, 3);
  EXPECT_EQ(r.items[1].key, "B03");
  EXPECT_EQ(r.items[2].key, "B01");
  // share() is a percentage, not a fraction: 2 of 3 is 66.67.
  EXPECT_NEAR(r.items[2].share(), 66.6667, 1e-3);
}

// The second B36 gets the key "B36#2", so its wrong answer is not mixed with the right one given
// to the first. The id stays plain "B36", the form under which the question text is looked up.
TEST(Aggregate, AnIdAskedTwiceInOneRunIsTwoItems) {
  const auto records = Records({Attempt{.program = "infotest_e", .answers = "B35:1:1;B36:2:1;B36:3:0"}});
  const auto keyed = KeyAnswers(records[0]);
  ASSERT_EQ(keyed.size(), 3u);
  EXPECT_EQ(keyed[1].key, "B36");
  EXPECT_EQ(keyed[2].key, "B36#2");
  const Report r = BuildReport(records, {});
  ASSERT_EQ(r.items.size(), 3u);
  // It leads the list because it has 0 of 1 right, while the other two items have 1 of 1.
  EXPECT_EQ(r.items[0].key, "B36#2");
  EXPECT_EQ(r.items[0].id, "B36");
}

// The input is shuffled so that keeping the journal's order would fail as well. Ґ needs its own
// place too: its code point lies behind the basic Cyrillic letters in both cases, yet it must
// follow Г directly.
TEST(Aggregate, SurnamesInUkrainianAlphabetOrder) {
  // Byte order would put є, і, ї after я.
  const auto records = Records({Attempt{.surname = "Яковенко"}, Attempt{.surname = "Їжак"}, Attempt{.surname = "Ігнатенко"},
                                Attempt{.surname = "Єременко"}, Attempt{.surname = "Жук"}, Attempt{.surname = "Гаврилюк"},
                                Attempt{.surname = "Ґалаґан"}});
  std::vector<std::string> order;
  for (const PupilRow& row : BuildReport(records, {}).pupils) order.push_back(row.shown->surname);
  EXPECT_EQ(order, (std::vector<std::string>{"Гаврилюк", "Ґалаґан", "Єременко", "Жук", "Ігнатенко", "Їжак",
                                             "Яковенко"}));
}

}  // namespace
}  // namespace urok::report
