// Item analysis on journals built so that the figures can be worked out by
// hand: a perfect Guttman pattern, an item everyone gets right, a miskeyed
// item, pedtest's notions; the CSV read back with the report's CSV reader; and
// journals that are empty, hold one attempt or mix programs.
#include "report/items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "report/csv.h"
#include "report/output.h"
#include "report/questions.h"
#include "report/tests/journal_fixture.h"

namespace urok::report {
namespace {

using namespace testing_journal;

std::string Two(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// An independent Pearson: the textbook sums formula, not the deviations the
// report uses.
double SumsPearson(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxy += x[i] * y[i];
    sxx += x[i] * x[i];
    syy += y[i] * y[i];
  }
  return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

const ItemStats& Item(const ProgramItems& p, const std::string& key) {
  for (const ItemStats& item : p.items) {
    if (item.key == key) return item;
  }
  ADD_FAILURE() << "no item " << key;
  return p.items.front();
}

// One pupil, five attempts (every attempt counts, not only the latest): a
// perfect Guttman pattern over B01..B04 (B01 easiest), and B05 that every
// attempt gets right. Right answers type 1, wrong ones 2.
//   attempt  B01 B02 B03 B04 B05  total
//      1      1   1   1   1   1     5
//      2      1   1   1   0   1     4
//      3      1   1   0   0   1     3
//      4      1   0   0   0   1     2
//      5      0   0   0   0   1     1
const std::vector<std::vector<int>> kGuttman = {
    {1, 1, 1, 1, 1}, {1, 1, 1, 0, 1}, {1, 1, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 0, 0, 0, 1}};

std::vector<Attempt> GuttmanAttempts() {
  std::vector<Attempt> runs;
  for (std::size_t a = 0; a < kGuttman.size(); ++a) {
    std::string answers;
    for (std::size_t i = 0; i < 5; ++i) {
      if (i > 0) answers += ';';
      answers += "B0" + std::to_string(i + 1) + (kGuttman[a][i] ? ":1:1" : ":2:0");
    }
    runs.push_back(Attempt{.time = "2026-12-16T1" + std::to_string(a) + ":00:00+02:00", .answers = answers});
  }
  return runs;
}

// infotest_b, six attempts: B06 keyed 1 but most pupils choose 3 (and one
// types 7, one a word), B07 right for the first three.
std::vector<Attempt> MiskeyedAttempts() {
  const char* b06[] = {"B06:3:0", "B06:3:0", "B06:3:0", "B06:1:1", "B06:7:0", "B06::0"};
  std::vector<Attempt> runs;
  for (int a = 0; a < 6; ++a) {
    runs.push_back(Attempt{.program = "infotest_b",
                           .answers = std::string(b06[a]) + (a < 3 ? ";B07:2:1" : ";B07:4:0")});
  }
  return runs;
}

TEST(Items, GuttmanPatternAndAnItemEveryoneGetsRight) {
  const auto records = Records(GuttmanAttempts());
  const auto analysis = AnalyseItems(records, {});
  ASSERT_EQ(analysis.size(), 1u);
  const ProgramItems& p = analysis[0];
  ASSERT_EQ(p.items.size(), 5u);
  // Hardest first.
  std::vector<std::string> order;
  for (const ItemStats& item : p.items) order.push_back(item.key);
  EXPECT_EQ(order, (std::vector<std::string>{"B04", "B03", "B02", "B01", "B05"}));

  for (std::size_t i = 0; i < 4; ++i) {
    const ItemStats& item = Item(p, "B0" + std::to_string(i + 1));
    std::vector<double> x, rest;
    for (const auto& row : kGuttman) {
      int total = 0;
      for (const int s : row) total += s;
      x.push_back(row[i]);
      rest.push_back(total - row[i]);
    }
    EXPECT_EQ(item.asked, 5);
    EXPECT_EQ(Two(item.facility), Two(100.0 * (4 - static_cast<double>(i)) / 5)) << item.key;
    ASSERT_TRUE(item.discrimination) << item.key;
    EXPECT_EQ(Two(*item.discrimination), Two(SumsPearson(x, rest))) << item.key;
    EXPECT_GT(*item.discrimination, 0.5) << item.key;  // a Guttman item separates well
    EXPECT_EQ(item.key_option, 1);
  }
  // Worked by hand: B01 (1,1,1,1,0) against the rest (4,3,2,1,1):
  // 1.2 / sqrt(0.8 * 6.8) = 0.51.
  EXPECT_EQ(Two(*Item(p, "B01").discrimination), "0.51");
  // B04 is right once and wrong (option 2) four times: option 2 beats the key.
  EXPECT_EQ(Item(p, "B04").flags, kFlagWrongBeatsKey);
  EXPECT_EQ(Item(p, "B04").top_wrong, 2);
  EXPECT_EQ(Two(Item(p, "B04").share(1)), "80.00");
  EXPECT_EQ(Item(p, "B02").flags, 0u);

  const ItemStats& all = Item(p, "B05");
  EXPECT_EQ(all.facility, 100.0);
  EXPECT_FALSE(all.discrimination);  // no variance on the item side
  EXPECT_EQ(all.flags, kFlagEasy);   // and not flagged for discrimination
  EXPECT_EQ(all.top_wrong, 0);

  // Totals 5,4,3,2,1: mean 3, population variance 2; sum of p*q = 0.16+0.24+0.24+0.16+0
  // = 0.8; KR-20 = 5/4 * (1 - 0.8/2) = 0.75; SEM = sqrt(2) * sqrt(0.25) = 0.71.
  EXPECT_EQ(p.test.attempts, 5);
  EXPECT_EQ(p.test.items, 5);
  EXPECT_EQ(Two(p.test.mean), "3.00");
  EXPECT_EQ(Two(p.test.sd), Two(std::sqrt(2.0)));
  ASSERT_TRUE(p.test.kr20);
  EXPECT_EQ(Two(*p.test.kr20), "0.75");
  EXPECT_EQ(Two(*p.test.sem), "0.71");
  EXPECT_TRUE(p.notions.empty());
}

TEST(Items, NegativeKr20IsShownAndTheSemStaysWithinTheSpread) {
  // Totals 1, 1, 2: variance 2/9; p = 2/3 for both items, sum of p*q = 4/9;
  // KR-20 = 2 * (1 - 2) = -2. The SEM counts it as 0: the SD, sqrt(2/9) = 0.47.
  const std::vector<double> facility = {2.0 / 3, 2.0 / 3};
  const TestStats t = SummariseTest({{1, 0}, {0, 1}, {1, 1}}, facility);
  ASSERT_TRUE(t.kr20);
  EXPECT_EQ(Two(*t.kr20), "-2.00");
  EXPECT_EQ(Two(*t.sem), "0.47");
  EXPECT_EQ(Two(t.sd), "0.47");
}

TEST(Items, MiskeyedItemIsFlaggedAndOtherAnswersCounted) {
  const auto records = Records(MiskeyedAttempts());
  const auto analysis = AnalyseItems(records, {});
  ASSERT_EQ(analysis.size(), 1u);
  const ItemStats& b06 = Item(analysis[0], "B06");
  EXPECT_EQ(b06.key_option, 1);
  EXPECT_EQ(b06.top_wrong, 3);
  EXPECT_TRUE(b06.flags & kFlagWrongBeatsKey);
  EXPECT_TRUE(b06.flags & kFlagHard);  // 16.67 %
  EXPECT_TRUE(b06.flags & kFlagLowDiscrimination);
  EXPECT_EQ(Two(b06.share(0)), "16.67");
  EXPECT_EQ(Two(b06.share(2)), "50.00");
  EXPECT_EQ(Two(b06.share(kOtherSlot)), "33.33");  // 7 and a word that is no number
  // By hand: x = 0,0,0,1,0,0 against the rest 1,1,1,0,0,0: -0.5 / sqrt(5/6 * 1.5) = -0.45.
  ASSERT_TRUE(b06.discrimination);
  EXPECT_EQ(Two(*b06.discrimination), "-0.45");
  EXPECT_EQ(FlagsCsv(b06), "hard low_discrimination wrong_option_3");
  EXPECT_EQ(FlagsText(b06), "важке; слабко розрізняє; хибна 3 > правильна 1");
}

TEST(Items, KeyFromTheEditionWhenNobodyAnsweredRight) {
  const auto records = Records({Attempt{.answers = "B07:9:0"}, Attempt{.answers = "B07:9:0"}});
  const auto analysis = AnalyseItems(records, {});
  ASSERT_EQ(analysis.size(), 1u);
  const ItemStats& b07 = analysis[0].items[0];
  EXPECT_EQ(b07.key_option, InformaticsRecord("B07")->correct);
  EXPECT_EQ(b07.top_wrong, 0);  // 9 is no option
  EXPECT_EQ(Two(b07.share(kOtherSlot)), "100.00");
}

TEST(Items, PedtestFiguresPerNotion) {
  // Two attempts of all 21 records: the first right everywhere, the second
  // right only on didactics (P01, P04, ...). Technology items are then 1 of 2.
  std::vector<Attempt> runs;
  for (int a = 0; a < 2; ++a) {
    std::string answers;
    for (int n = 1; n <= 21; ++n) {
      const int notion = (n - 1) % 3;
      const bool right = a == 0 || notion == 0;
      char buf[16];
      std::snprintf(buf, sizeof buf, "P%02d:%d:%d", n, right ? notion + 1 : 4, right ? 1 : 0);
      if (!answers.empty()) answers += ';';
      answers += buf;
    }
    runs.push_back(Attempt{.program = "pedtest", .surname = "", .answers = answers});
  }
  const auto analysis = AnalyseItems(Records(runs), {});
  ASSERT_EQ(analysis.size(), 1u);
  const ProgramItems& p = analysis[0];
  ASSERT_EQ(p.notions.size(), 3u);
  EXPECT_EQ(p.notions[0].name, "didactics");
  EXPECT_EQ(p.notions[2].name, "technology");
  for (const NotionStats& n : p.notions) EXPECT_EQ(n.test.items, 7);
  EXPECT_EQ(Two(p.notions[0].test.mean), "7.00");
  EXPECT_FALSE(p.notions[0].test.kr20);  // both attempts 7 of 7: no spread
  EXPECT_EQ(Two(p.notions[1].test.mean), "3.50");
  // Methodology: totals 7 and 0, variance 12.25, each p*q = 0.25: 7/6 * (1 - 1.75/12.25) = 1.
  ASSERT_TRUE(p.notions[1].test.kr20);
  EXPECT_EQ(Two(*p.notions[1].test.kr20), "1.00");
  EXPECT_EQ(Two(*p.notions[1].test.sem), "0.00");
  EXPECT_EQ(Item(p, "P02").options, 3);
  EXPECT_EQ(Item(p, "P02").share(kOtherSlot), 50.0);  // 4 is no option of pedtest
}

// The CSV read back with the report's own CSV reader.
TEST(Items, CsvHasTheDocumentedColumnsAndFigures) {
  auto runs = GuttmanAttempts();
  for (const Attempt& a : MiskeyedAttempts()) runs.push_back(a);
  const auto records = Records(runs);
  const std::string csv = ItemsCsv(AnalyseItems(records, {}));
  ASSERT_TRUE(csv.starts_with(kUtf8Bom));
  std::vector<std::vector<std::string>> rows;
  std::size_t pos = kUtf8Bom.size();
  while (auto r = ReadCsvRecord(csv, pos)) {
    EXPECT_TRUE(r->terminated);
    EXPECT_EQ(csv.substr(r->end - 2, 2), "\r\n");
    rows.push_back(r->fields);
    pos = r->end;
  }
  ASSERT_EQ(rows.size(), 1u + 5 + 1 + 2 + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"program", "item", "asked", "facility", "discrimination", "option1",
                                               "option2", "option3", "option4", "other", "flags"}));
  for (const auto& row : rows) EXPECT_EQ(row.size(), 11u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"infotest_a", "B04", "5", "20.00", Two(*Item(AnalyseItems(records, {})[0], "B04").discrimination),
                                               "20.00", "80.00", "0.00", "0.00", "0.00", "wrong_option_2"}));
  EXPECT_EQ(rows[5][1], "B05");
  EXPECT_EQ(rows[5][4], "");  // no discrimination: empty, never nan
  EXPECT_EQ(rows[5][10], "easy");
  EXPECT_EQ(rows[6], (std::vector<std::string>{"infotest_a", "TEST", "5", "3.00", "1.41", "0.75", "0.71", "", "", "",
                                               ""}));
  EXPECT_EQ(rows[7][1], "B06");
  EXPECT_EQ(rows[7][4], "-0.45");  // a number, no apostrophe in front
  EXPECT_EQ(rows[7][10], "hard low_discrimination wrong_option_3");
  EXPECT_EQ(rows[9][1], "TEST");
  EXPECT_EQ(rows[9][2], "6");
}

// Journals that give little or nothing to analyse never crash and never show
// "nan"; figures without variance are left out with the reason.
TEST(Items, EmptyOneAttemptAndMixedJournals) {
  struct Case {
    std::string name;
    std::vector<Attempt> runs;
    std::vector<std::string> programs;  // analysed, in order
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"only interrupted", {Attempt{.status = "interrupted", .answers = "B01:1:1", .asked = 2}}, {}},
      {"one attempt", {Attempt{.answers = "B01:1:1;B02:2:0"}}, {"infotest_a"}},
      {"one item", {Attempt{.answers = "B01:1:1"}, Attempt{.answers = "B01:2:0"}}, {"infotest_a"}},
      {"mixed",
       {Attempt{.program = "infotest_e", .answers = "B35:1:1;B36:2:1;B36:3:0"},
        Attempt{.program = "pedtest", .surname = "", .answers = "P01:1:1;P02:1:0"},
        Attempt{.program = "infotest_a", .status = "interrupted", .answers = "B01:1:1;B02:1:1"},
        Attempt{.program = "infotest_a", .answers = "B01:1:1"},
        Attempt{.program = "infotest_e", .answers = "B35:1:0;B36:2:1;B36:2:1"}},
       {"infotest_a", "infotest_e", "pedtest"}},
  };
  for (const Case& c : cases) {
    const auto records = Records(c.runs);
    const auto analysis = AnalyseItems(records, {});
    std::vector<std::string> programs;
    for (const ProgramItems& p : analysis) {
      programs.push_back(p.program);
      for (const double v : {p.test.mean, p.test.sd, p.test.kr20.value_or(0), p.test.sem.value_or(0)}) {
        EXPECT_TRUE(std::isfinite(v)) << c.name;
      }
      for (const ItemStats& item : p.items) {
        EXPECT_TRUE(std::isfinite(item.facility) && std::isfinite(item.discrimination.value_or(0))) << c.name;
      }
      if (p.test.attempts < 2) {
        EXPECT_FALSE(p.test.kr20) << c.name;
        EXPECT_FALSE(p.test.no_kr20.empty()) << c.name;
        for (const ItemStats& item : p.items) EXPECT_FALSE(item.discrimination) << c.name;
      }
    }
    EXPECT_EQ(programs, c.programs) << c.name;
    const std::string outputs = ItemsText(analysis, {}) + ItemsCsv(analysis) +
                                HtmlReport(BuildReport(records, {}), {}, analysis);
    EXPECT_EQ(outputs.find("nan"), std::string::npos) << c.name;
    if (!analysis.empty()) {
      EXPECT_NE(outputs.find("показники ще не показові"), std::string::npos) << c.name;
    }
  }
  // infotest_e asks B36 twice: two items.
  const auto mixed = AnalyseItems(Records(cases.back().runs), {});
  EXPECT_EQ(Item(mixed[1], "B36#2").right, 1);
  EXPECT_EQ(Item(mixed[1], "B36").right, 2);
}

TEST(Items, FiltersApply) {
  auto runs = GuttmanAttempts();
  for (const Attempt& a : MiskeyedAttempts()) runs.push_back(a);
  const auto records = Records(runs);
  const auto analysis = AnalyseItems(records, {.program = "infotest_b"});
  ASSERT_EQ(analysis.size(), 1u);
  EXPECT_EQ(analysis[0].program, "infotest_b");
  EXPECT_EQ(AnalyseItems(records, {.since = "2026-12-17"}).size(), 0u);
}

TEST(Items, TextShowsTableFlagsAndFigures) {
  const auto records = Records(GuttmanAttempts());
  const std::string text = ItemsText(AnalyseItems(records, {}), {});
  EXPECT_NE(text.find("KR-20 0.75; SEM 0.71"), std::string::npos) << text;
  EXPECT_NE(text.find("хибна 2 > правильна 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("показники ще не показові"), std::string::npos) << text;  // 5 attempts
  // Hardest first: B04 before B01, with the first words of the question.
  EXPECT_LT(text.find("  B04 "), text.find("  B01 "));
  EXPECT_NE(text.find(QuestionFirstWords("B04", 40)), std::string::npos);
}

}  // namespace
}  // namespace urok::report
