// The result screen: the grade line at every band edge, and the rows shown
// for a few counts of correct answers.
#include <gtest/gtest.h>

#include <string>

#include "editions/common.h"
#include "testrunner/screens.h"
#include "testing/harness.h"

namespace urok::testing {
namespace {

// The result screen of `correct` right answers out of 36, and the surname.
ScreenImage ResultPicture(double correct, std::string_view surname_utf8 = "Petrenko") {
  Harness h;
  TestState state;
  // Every count is scored out of 36, so 25 correct answers show as 69.44 %.
  state.question_counter = 36;
  state.correct_answers = correct;
  // The state keeps the surname in CP866, one byte per character, so its length in bytes is also
  // its width in columns.
  state.surname = cp866::FromUtf8(surname_utf8);
  // This line answers the read at the end of the result screen; the image is taken after that read
  // has returned.
  h.device.TypeLine("");
  ShowResultScreen(h.screen, state, editions::kGradeTable);
  return h.image();
}

// Each grade from 1 to 11 is tested at the lowest and highest count that earns it, such as 19 and
// 22 for grade 7, so a limit moved by one fails. Grades for 0 and 36 have a single count each. The
// leading blanks differ from grade to grade and are part of the expected text.
TEST(GradeScale, TheLineOfEveryBandEdgeOnRow13) {
  const struct {
    int correct;
    std::string line;  // row 13 from column 1, leading blanks included
  } cases[] = {
      {0, "Оцiнка - Не атестовано"},
      {1, "              Оцiнка -   1 бал"},
      {3, "              Оцiнка -   1 бал"},
      {4, "             Оцiнка -   2 бали"},
      {6, "             Оцiнка -   2 бали"},
      {7, "             Оцiнка -   3 бали"},
      {9, "             Оцiнка -   3 бали"},
      {10, "           Оцiнка -   4 бали"},
      {12, "           Оцiнка -   4 бали"},
      {13, "           Оцiнка -   5 балiв"},
      {15, "           Оцiнка -   5 балiв"},
      {16, "           Оцiнка -   6 балiв"},
      {18, "           Оцiнка -   6 балiв"},
      {19, "           Оцiнка -   7 балiв"},
      {22, "           Оцiнка -   7 балiв"},
      {23, "           Оцiнка -   8 балiв"},
      {25, "           Оцiнка -   8 балiв"},
      {26, "           Оцiнка -   9 балiв"},
      {29, "           Оцiнка -   9 балiв"},
      {30, "           Оцiнка -   10 балiв"},
      {32, "           Оцiнка -   10 балiв"},
      {33, "           Оцiнка -   11 балiв"},
      {35, "           Оцiнка -   11 балiв"},
      {36, "                          Оцiнка -   12 балiв"},
  };
  for (const auto& c : cases) {
    const ScreenImage image = ResultPicture(c.correct);
    EXPECT_EQ(Row(image, 13), c.line) << c.correct << " correct";
    EXPECT_EQ(Row(image, 14), "") << c.correct << " correct";
  }
}

TEST(ResultScreen, RowsForSomeCounts) {
  const std::string title = At(25, "Результат тестування");
  const std::string total = At(24, "Всього запитань  - 36");
  // The label begins in column 20 and is 29 characters long, so the three-column count starts in
  // column 49.
  const std::string label = At(20, "Правильних вiдповiдей     -  ");
  const struct {
    int correct;
    std::string correct_line;  // row 9
    std::string grade;         // row 13
  } cases[] = {
      {0, label + "  0       0.00 %", "Оцiнка - Не атестовано"},
      {1, label + "  1       2.78 %", "              Оцiнка -   1 бал"},
      {25, label + " 25      69.44 %", "           Оцiнка -   8 балiв"},
      // 100.00 takes six columns: the sign moves one column right.
      {36, label + " 36      100.00 %", "                          Оцiнка -   12 балiв"},
  };
  for (const auto& c : cases) {
    const ScreenImage image = ResultPicture(c.correct);
    // All 25 rows are compared, not just the five with text, so stray output anywhere on the
    // screen fails.
    for (int row = 1; row <= 25; ++row) {
      std::string expected;
      switch (row) {
        case 4: expected = title; break;
        case 7: expected = total; break;
        case 9: expected = c.correct_line; break;
        case 11: expected = At(24, "Petrenko"); break;
        case 13: expected = c.grade; break;
        default: break;
      }
      EXPECT_EQ(Row(image, row), expected) << c.correct << " correct, row " << row;
    }
    // Everything yellow on black.
    for (int y = 1; y <= 25; ++y) {
      // ASSERT stops the whole test at the first wrong cell, where EXPECT could report up to 2000
      // for one screen. Blank cells are checked too.
      for (int x = 1; x <= 80; ++x) ASSERT_EQ(Attr(image, x, y), 0x0E) << x << "," << y;
    }
  }
}

TEST(ResultScreen, SurnamesAsTyped) {
  // 126 characters is the most the surname prompt keeps of a longer line. From column 24 the first
  // 57 reach column 80, and the other 69 go on row 12.
  const std::string long_name(126, 'x');
  const struct {
    std::string surname;
    std::string row11, row12;
  } cases[] = {
      {"", "", ""},
      {"  Iванов", At(24, "  Iванов"), ""},
      // 57 characters fill row 11 to column 80; more go on from column 1 of row 12.
      {std::string(57, 'y'), At(24, std::string(57, 'y')), ""},
      {long_name, At(24, long_name.substr(0, 57)), long_name.substr(57)},
  };
  for (const auto& c : cases) {
    const ScreenImage image = ResultPicture(25, c.surname);
    EXPECT_EQ(Row(image, 11), c.row11) << c.surname;
    EXPECT_EQ(Row(image, 12), c.row12) << c.surname;
    // The grade stays on row 13 even when the surname has run on to row 12.
    EXPECT_EQ(Row(image, 13), "           Оцiнка -   8 балiв") << c.surname;
  }
}

TEST(ResultScreen, ItsReadLnTakesTheRestOfTheLastAnswerLine) {
  Harness h;
  TestState state;
  // The percentage is a share of this count, so it must not be zero.
  state.question_counter = 1;
  h.device.TypeLine("2 3 4");
  h.device.TypeLine("more");
  // Reading the number takes only the 2 and leaves the 3 and the 4 pending on the same line.
  EXPECT_EQ(h.screen.ReadWhole().value, 2);
  ShowResultScreen(h.screen, state, editions::kGradeTable);
  // The rest of the line went; the next line is still waiting.
  EXPECT_EQ(h.device.waiting(), 1u);
  // The single wait is the one made by ReadWhole: the result screen found the rest of that line
  // pending and did not ask for another.
  EXPECT_EQ(h.device.waits().size(), 1u);
}

}  // namespace
}  // namespace urok::testing
