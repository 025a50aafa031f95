// The six editions: their ask-orders, the scores that simple answer patterns
// give, the grade table and the title texts.
#include "editions/editions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editions/bank.h"
#include "editions/common.h"
#include "editions/tests/all_records.h"
#include "editions/variants.h"

namespace urok::editions {
namespace {

using facts::NameOf;

// Holds only the name and looks the edition up on each call, so a lookup that throws fails inside
// a test and not while kPrograms is being built.
struct Program {
  std::string_view name;
  const Edition& edition() const { return EditionOf(name); }
};

const Program kPrograms[] = {
    {"infotest_a"}, {"infotest_b"}, {"infotest_c"}, {"infotest_d"}, {"infotest_e"}, {"infotest_2002"},
};

// One row per program, each under its own name: a program's main finds its
// edition by the name the build gives it.
TEST(Editions, OneRowPerProgramFoundByItsName) {
  std::vector<std::string_view> names;
  // The order of the rows is checked along with the names.
  for (const Edition& edition : AllEditions()) names.push_back(edition.program);
  EXPECT_EQ(names, (std::vector<std::string_view>{"infotest_a", "infotest_b", "infotest_c", "infotest_d",
                                                  "infotest_e", "infotest_2002"}));
  // Comparing addresses shows that the lookup hands out the table's own row and not a copy or
  // another row of equal content.
  for (const Edition& edition : AllEditions()) EXPECT_EQ(&EditionOf(edition.program), &edition);
  // An unknown name has to throw std::invalid_argument; another exception type, or falling back to
  // some edition, fails here.
  EXPECT_THROW(EditionOf("pedtest"), std::invalid_argument);
  EXPECT_THROW(EditionOf("infotest_f"), std::invalid_argument);
}

// Joins the names with single blanks, none at either end, so that a whole order can be compared
// with a literal and a mismatch prints as readable text.
std::string OrderNames(const Edition& edition) {
  std::string out;
  for (const QuestionRecord* record : edition.ask_order) {
    if (!out.empty()) out += ' ';
    out += NameOf(record);
  }
  return out;
}

// What the results journal names: the program, the school year its title
// page shows, and each question asked by its bank identifier.
TEST(JournalNames, ProgramSchoolYearAndRecordIds) {
  for (const Program& p : kPrograms) {
    const Edition edition = p.edition();
    EXPECT_EQ(edition.program, p.name);
    const std::string_view year = edition.school_year;
    // The year is tied to the program name here and to the title page below, so changing only one
    // of the two places fails.
    EXPECT_EQ(year, p.name == "infotest_2002" ? "2002-2003" : "2004-2005");
    // The year may stand anywhere in any line of the block; npos means that the line does not hold
    // it.
    const bool on_title_page = std::any_of(edition.title.title_block.begin(), edition.title.title_block.end(),
                                           [&](std::string_view line) { return line.find(year) != line.npos; });
    EXPECT_TRUE(on_title_page) << p.name;
    for (const QuestionRecord* record : edition.ask_order) EXPECT_EQ(record->id, NameOf(record)) << p.name;
  }
  // The same rule for each row of the facts table, whether or not an edition asks the record.
  for (const facts::RecordFacts& f : facts::kAllRecords) EXPECT_EQ(f.record->id, f.name);
}

// Checks the exact sequence. The literals are split over source lines and joined by the compiler,
// so each piece but the last ends in a blank; without it two names would run together. The
// infotest_2002 order is that of infotest_b with eight records replaced by their variants.
TEST(AskOrders, EveryProgramAsksItsOwnOrder) {
  const struct {
    std::string_view program;
    std::string_view order;
  } cases[] = {
      {"infotest_a",
       "B10 B20 B30 B05 B15 B25 B01 B06 B08 B02 B22 B04 B26 B33 B14 B32 B09 B35 "
       "B18 B03 B21 B17 B29 B36 B07 B11 B24 B12 B31 B19 B28 B13 B23 B34 B27 B16"},
      {"infotest_b",
       "B35 B34 B33 B32 B31 B30 B29 B28 B27 B26 B25 B24 B23 B22 B21 B20 B19 B18 "
       "B17 B16 B15 B14 B13 B12 B11 B10 B09 B08 B07 B06 B05 B04 B03 B02 B01 B36"},
      {"infotest_c",
       "B02 B04 B06 B08 B10 B12 B14 B16 B18 B20 B22 B24 B26 B28 B30 B32 B34 B36 "
       "B01 B03 B05 B07 B09 B11 B13 B15 B17 B19 B21 B23 B25 B27 B29 B31 B33 B35"},
      {"infotest_d",
       "B31 B19 B28 B13 B34 B27 B16-d B23 B10 B20 B30 B06 B08 B02 B22 B04 B26 B33 "
       "B32 B09 B35 B21 B17 B29 B18-d B14 B05 B15 B25 B01 B03 B36 B07 B11 B24 B12"},
      {"infotest_e",
       "B01 B02 B03 B04 B05 B06 B07 B08 B09 B10 B11 B12 B13 B14 B15 B16 B17 B18 "
       "B19 B20 B21 B22 B23 B24 B25 B26 B27 B29 B30 B31 B32 B33 B34 B35 B36 B36"},
      {"infotest_2002",
       "B35 B34 B33 B32 B31 B30 B29 B28 B27 B26-2002 B25 B24-2002 B23-2002 B22-2002 B21-2002 B20 "
       "B19-2002 B18-2002 B17 B16 B15 B14 B13 B12 B11-2002 B10 B09 B08 B07 B06 B05 B04 B03 B02 "
       "B01 B36"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrderNames(EditionOf(c.program)), c.order) << c.program;
}

// Spot checks by running number, which counts from 1 while ask_order counts from 0. In
// infotest_2002 the first 35 questions run down from B35, so number 10 is the record for 36 - 10 =
// 26, B26_2002. In infotest_c number 18 is the last even record, B36, and number 19 starts the odd
// ones with B01.
TEST(AskOrders, NamedQuestionsStandAtTheirNumbers) {
  const struct {
    std::string_view program;
    int number;  // the running number shown in the heading
    const QuestionRecord* record;
  } cases[] = {
      {"infotest_a", 1, &B10},       {"infotest_a", 36, &B16},      {"infotest_b", 1, &B35},
      {"infotest_b", 35, &B01},      {"infotest_b", 36, &B36},      {"infotest_c", 1, &B02},
      {"infotest_c", 18, &B36},      {"infotest_c", 19, &B01},      {"infotest_d", 7, &B16_d},
      {"infotest_d", 25, &B18_d},    {"infotest_e", 35, &B36},      {"infotest_e", 36, &B36},
      {"infotest_2002", 10, &B26_2002}, {"infotest_2002", 12, &B24_2002},
      {"infotest_2002", 18, &B18_2002}, {"infotest_2002", 20, &B16},
      {"infotest_2002", 25, &B11_2002},
  };
  for (const auto& c : cases) {
    const Edition edition = EditionOf(c.program);
    // A fatal check, because the index below reaches up to 35 and a shorter order would be read
    // past its end.
    ASSERT_EQ(edition.ask_order.size(), 36u) << c.program;
    const QuestionRecord* asked = edition.ask_order[static_cast<std::size_t>(c.number - 1)];
    EXPECT_EQ(asked, c.record) << c.program << " question " << c.number << " is " << NameOf(asked);
  }
}

TEST(AskOrders, ThirtySixQuestionsWithoutGaps) {
  for (const Program& p : kPrograms) {
    const Edition edition = p.edition();
    EXPECT_EQ(edition.ask_order.size(), 36u) << p.name;
    for (const QuestionRecord* record : edition.ask_order) {
      // A "?" from NameOf counts as a failure: an edition may ask only records that have a name in
      // the facts.
      EXPECT_NE(NameOf(record), "?") << p.name;
    }
  }
}

TEST(AskOrders, TheUnchangedEditionsAskTheWholeBankOnce) {
  for (std::string_view program : {"infotest_a", "infotest_b", "infotest_c"}) {
    const Edition edition = EditionOf(program);
    // A permutation needs equal lengths and equal counts of each pointer, so a record asked twice
    // or left out fails while the order stays free.
    EXPECT_TRUE(std::ranges::is_permutation(edition.ask_order, kBank)) << program;
  }
}

TEST(AskOrders, ReworkedEditionsAskTheirVariantsInsteadOfTheBankRecords) {
  // Builds the expected set of records from a copy of the bank, so a case states only what its
  // edition changes.
  const auto bank_with = [](std::vector<std::pair<const QuestionRecord*, const QuestionRecord*>> swaps) {
    std::vector<const QuestionRecord*> records(kBank.begin(), kBank.end());
    // The swaps run one after the other over the whole list. A record put in by one swap would be
    // replaced again if a later swap started from it; none of the lists below has such a chain.
    for (const auto& [from, to] : swaps) std::ranges::replace(records, from, to);
    return records;
  };
  const struct {
    std::string_view program;
    std::vector<const QuestionRecord*> records;
  } cases[] = {
      {"infotest_d", bank_with({{&B16, &B16_d}, {&B18, &B18_d}})},
      {"infotest_2002", bank_with({{&B11, &B11_2002},
                                   {&B18, &B18_2002},
                                   {&B19, &B19_2002},
                                   {&B21, &B21_2002},
                                   {&B22, &B22_2002},
                                   {&B23, &B23_2002},
                                   {&B24, &B24_2002},
                                   {&B26, &B26_2002}})},
      // B28 left out, B36 asked twice
      {"infotest_e", bank_with({{&B28, &B36}})},
  };
  for (const auto& c : cases) {
    // Only membership and counts are compared. Swapping B28 for B36 keeps 36 entries but makes B36
    // occur twice, so infotest_e has to ask it twice to pass.
    EXPECT_TRUE(std::ranges::is_permutation(EditionOf(c.program).ask_order, c.records)) << c.program;
  }
}

// The score of a pupil who types the same number to every question.
int ScoreOfAlways(const Edition& edition, int answer) {
  // Counts entries of the order, not distinct records, so the B36 that infotest_e asks twice can
  // score twice.
  return static_cast<int>(std::ranges::count_if(
      edition.ask_order, [answer](const QuestionRecord* r) { return r->correct == answer; }));
}

// Pins down how the correct options are spread. For infotest_e the four scores are 5 + 15 + 10 + 6
// = 36, one point per question. Of the variants in infotest_2002 only B24_2002 changes its correct
// option, to 3, and so adds to that edition's 10. The answers 0 and 5 are no option numbers and
// earn nothing.
TEST(Scores, TypingOneNumberToEveryQuestion) {
  const struct {
    std::string_view program;
    int answer;
    int score;
  } cases[] = {
      {"infotest_a", 2, 15},    {"infotest_b", 2, 15},    {"infotest_c", 2, 15},
      {"infotest_d", 2, 15},    {"infotest_e", 2, 15},    {"infotest_2002", 2, 15},
      {"infotest_2002", 3, 10}, {"infotest_e", 3, 10},    {"infotest_e", 4, 6},
      {"infotest_e", 1, 5},     {"infotest_a", 0, 0},     {"infotest_a", 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScoreOfAlways(EditionOf(c.program), c.answer), c.score)
        << c.program << " always " << c.answer;
  }
}

TEST(Scores, EveryQuestionHasOneOfTheFourOptionsCorrect) {
  for (const Program& p : kPrograms) {
    const Edition edition = p.edition();
    int total = 0;
    // A record adds to the total for one answer at most, so a correct option outside 1 to 4 would
    // leave the sum below 36.
    for (int answer = 1; answer <= 4; ++answer) total += ScoreOfAlways(edition, answer);
    EXPECT_EQ(total, 36) << p.name;
  }
}

TEST(Editions, ShareTheGradeTableAndTheirTitleTexts) {
  for (const Program& p : kPrograms) {
    const Edition edition = p.edition();
    // Same address and same size mean that the editions share one table; an equal copy would fail.
    EXPECT_EQ(edition.grades.data(), kGradeTable.data()) << p.name;
    EXPECT_EQ(edition.grades.size(), kGradeTable.size()) << p.name;
    EXPECT_EQ(edition.title.explanatory_line, kExplanatoryLine) << p.name;
    const bool own_year = p.name == "infotest_2002";
    // Checked in both directions: the 2004 editions must point to the shared block, and
    // infotest_2002 must not.
    EXPECT_EQ(edition.title.title_block.data() == kTitleBlock2004.data(), !own_year) << p.name;
  }
}

// The grade line of the band that a count of correct answers earns; empty when
// none does, and a marker when more than one does.
std::string_view GradeLineFor(double correct) {
  // Stays an empty view when no band matches, which the tests below take as "no grade".
  std::string_view found;
  int matches = 0;
  for (const GradeBand& band : kGradeTable) {
    // Both limits belong to the band, so two bands that share a limit would both match there and
    // give the marker.
    if (band.lowest <= correct && correct <= band.highest) {
      found = band.line;
      ++matches;
    }
  }
  return matches > 1 ? "several bands" : found;
}

// The bands have to cover 0 to 36 without a gap or an overlap. The counts just outside, -1 and 37,
// must earn nothing, so the first and last bands may not be open-ended.
TEST(GradeTable, EveryCountFrom0To36EarnsExactlyOneBand) {
  for (int count = 0; count <= 36; ++count) {
    const std::string_view line = GradeLineFor(count);
    EXPECT_FALSE(line.empty()) << count;
    EXPECT_NE(line, "several bands") << count;
  }
  EXPECT_TRUE(GradeLineFor(-1).empty());
  EXPECT_TRUE(GradeLineFor(37).empty());
}

// Most counts come in neighbouring pairs on either side of a limit: 3 earns 1 point and 4 earns 2,
// 22 earns 7 and 23 earns 8, 35 earns 11 and 36 earns 12.
TEST(GradeTable, BandLimits) {
  const struct {
    int correct;
    std::string_view ending;
  } cases[] = {
      {0, "Оцiнка - Не атестовано"_cp}, {1, "-   1 бал"_cp},    {3, "-   1 бал"_cp},
      {4, "-   2 бали"_cp},             {9, "-   3 бали"_cp},   {10, "-   4 бали"_cp},
      {15, "-   5 балiв"_cp},           {16, "-   6 балiв"_cp},  {22, "-   7 балiв"_cp},
      {23, "-   8 балiв"_cp},           {25, "-   8 балiв"_cp},  {29, "-   9 балiв"_cp},
      {30, "-   10 балiв"_cp},          {35, "-   11 балiв"_cp}, {36, "-   12 балiв"_cp},
  };
  for (const auto& c : cases) {
    // An ending starts at the hyphen, so the whole number is compared and not just its last digit.
    // A count without a band gives an empty line, which fails as well.
    EXPECT_TRUE(GradeLineFor(c.correct).ends_with(c.ending)) << c.correct;
  }
}

TEST(GradeTable, LinesAreWrittenAsShown) {
  // Indexed like kGradeTable: entry 0 is the line without a grade and entry 12 the line for 12
  // points, so a reordered table fails here.
  const int leading_blanks[] = {0, 14, 13, 13, 11, 11, 11, 11, 11, 11, 11, 11, 26};
  // Fatal, because the loop runs over the table and would read past the end of leading_blanks if a
  // band were added.
  ASSERT_EQ(kGradeTable.size(), std::size(leading_blanks));
  for (std::size_t i = 0; i < kGradeTable.size(); ++i) {
    const std::string_view line = kGradeTable[i].line;
    // A line of blanks alone gives npos here, which equals none of the expected counts.
    EXPECT_EQ(line.find_first_not_of(' '), static_cast<std::size_t>(leading_blanks[i])) << i;
    EXPECT_NE(line.back(), ' ') << i;
    // After the leading blanks every line says "Оцiнка -" and then, but for the
    // first band, three blanks before the number.
    const std::string_view text = line.substr(static_cast<std::size_t>(leading_blanks[i]));
    // The first band has a word after the hyphen and a single blank, so it is matched up to that
    // word's first letter.
    EXPECT_TRUE(text.starts_with(i == 0 ? "Оцiнка - Н"_cp : "Оцiнка -   "_cp)) << i;
  }
}

TEST(TitleTexts, LinesOfThe2004Edition) {
  const int leading_blanks[] = {4, 22, 29};
  // Fatal for the same reason as in the grade table: the loop and the fixed indexes below need
  // exactly three lines.
  ASSERT_EQ(kTitleBlock2004.size(), std::size(leading_blanks));
  for (std::size_t i = 0; i < kTitleBlock2004.size(); ++i) {
    EXPECT_EQ(kTitleBlock2004[i].find_first_not_of(' '), static_cast<std::size_t>(leading_blanks[i])) << i;
  }
  EXPECT_TRUE(kTitleBlock2004[1].ends_with("I семестр 2004-2005 н/р"_cp));
  // The I of "I семестр" and of "IНФОРМАТИКА" is the Latin letter.
  EXPECT_EQ(kTitleBlock2004[1][22], 'I');
  // The index 29 is the first place after that line's leading blanks, as listed above; a Cyrillic
  // look-alike there would be another byte.
  EXPECT_EQ(kTitleBlock2004[2][29], 'I');
  // The 69 includes the blank at the end. Unlike the grade lines, this text keeps its closing
  // blank, and trimming it fails both checks.
  EXPECT_EQ(kExplanatoryLine.size(), 69u);
  EXPECT_EQ(kExplanatoryLine.back(), ' ');
}

TEST(TitleTexts, The2002EditionDiffersOnlyInItsYear) {
  const TitleTexts title = EditionOf("infotest_2002").title;
  ASSERT_EQ(title.title_block.size(), kTitleBlock2004.size());
  EXPECT_EQ(title.title_block[0], kTitleBlock2004[0]);
  // Compared as a whole line, with its 22 leading blanks. The 2004 line is held to the same blanks
  // and the same wording, which leaves the year as the one difference.
  EXPECT_EQ(title.title_block[1], "                      I семестр 2002-2003 н/р"_cp);
  EXPECT_EQ(title.title_block[2], kTitleBlock2004[2]);
  EXPECT_EQ(title.explanatory_line, kExplanatoryLine);
}

}  // namespace
}  // namespace urok::editions
