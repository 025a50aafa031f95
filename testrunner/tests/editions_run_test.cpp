// Whole informatics test runs through the runner: what each program asks at
// the named positions, the scores of simple answer patterns, and the flow of
// typed lines from the surname to the last Enter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editions/bank.h"
#include "editions/common.h"
#include "editions/editions.h"
#include "editions/variants.h"
#include "testrunner/screens.h"
#include "testrunner/test_run.h"
#include "testing/harness.h"
#include "testrunner/texts.h"

namespace urok::testing {
namespace {

using namespace editions;

struct Program {
  const char* name;
  const Edition& edition() const { return EditionOf(name); }
};
constexpr Program kPrograms[] = {
    {"infotest_a"}, {"infotest_b"}, {"infotest_c"}, {"infotest_d"}, {"infotest_e"}, {"infotest_2002"},
};

struct Run {
  Harness h;
  int exit_code = -1;
  // The screen waiting for the answer to question `number`.
  const ScreenImage& Question(int number) const { return h.device.waits().at(static_cast<std::size_t>(number) + 1); }
};

// A run with a surname, Enter on the title page, the given answer lines and a
// last Enter.
std::unique_ptr<Run> RunTest(const Edition& edition, const std::vector<std::string>& answers) {
  auto run = std::make_unique<Run>();
  TypeLines(run->h.device, {"Petrenko", ""});
  TypeLines(run->h.device, answers);
  run->h.device.TypeLine("");
  run->exit_code = ExitCodeOf([&] { RunInformaticsTest(run->h.screen, edition); });
  return run;
}

std::vector<std::string> Always(const std::string& answer) { return std::vector<std::string>(36, answer); }

// The count of correct answers on the result screen.
int CorrectShown(const ScreenImage& image) {
  const std::string row = Span(image, 9, 49, 51);
  return std::stoi(row);
}

// Columns 1-79 of a screen, characters only: what the record draws.
std::string Picture(const ScreenImage& image) {
  std::string out;
  for (int row = 1; row <= 25; ++row) out += RowBytes(image, row).substr(0, 79) + "\n";
  return out;
}

std::string QuestionAlone(const QuestionRecord& record, int number) {
  Harness h;
  TestState state;
  state.question_counter = static_cast<std::int16_t>(number - 1);
  h.device.TypeLine("9");
  ShowQuestionScreen(h.screen, state, record);
  return Picture(h.device.waits().at(0));
}

TEST(EditionRuns, EachProgramAsksItsRecordsAtTheNamedPositions) {
  const struct {
    const char* program;
    int number;
    const QuestionRecord* record;
  } cases[] = {
      {"infotest_a", 1, &B10},        {"infotest_a", 36, &B16},       {"infotest_b", 1, &B35},
      {"infotest_b", 35, &B01},       {"infotest_b", 36, &B36},       {"infotest_c", 1, &B02},
      {"infotest_c", 18, &B36},       {"infotest_c", 19, &B01},       {"infotest_d", 7, &B16_d},
      {"infotest_d", 25, &B18_d},     {"infotest_e", 28, &B29},       {"infotest_e", 35, &B36},
      {"infotest_e", 36, &B36},       {"infotest_2002", 12, &B24_2002}, {"infotest_2002", 18, &B18_2002},
      {"infotest_2002", 20, &B16},    {"infotest_2002", 25, &B11_2002},
  };
  for (const auto& c : cases) {
    const auto run = RunTest(EditionOf(c.program), Always("9"));
    ASSERT_EQ(run->exit_code, 0) << c.program;
    EXPECT_EQ(Picture(run->Question(c.number)), QuestionAlone(*c.record, c.number))
        << c.program << " question " << c.number;
  }
}

TEST(EditionRuns, AllCorrectGives36AndTheTopGrade) {
  for (const Program& p : kPrograms) {
    const Edition edition = p.edition();
    std::vector<std::string> answers;
    for (const QuestionRecord* record : edition.ask_order) answers.push_back(std::to_string(record->correct));
    const auto run = RunTest(edition, answers);
    EXPECT_EQ(run->exit_code, 0) << p.name;
    EXPECT_EQ(run->h.device.waiting(), 0u) << p.name;
    EXPECT_EQ(Utf8(Span(run->h.image(), 7)),
              Utf8(At(24, runner_texts::kQuestionTotalLabel)) + "36") << p.name;
    EXPECT_EQ(Span(run->h.image(), 9, 49), " 36      100.00 %") << p.name;
    EXPECT_EQ(Span(run->h.image(), 13), kGradeTable.back().line) << p.name;
    EXPECT_EQ(Span(run->h.image(), 11), At(24, "Petrenko")) << p.name;
  }
}

TEST(EditionRuns, OneNumberToEveryQuestion) {
  const struct {
    const char* program;
    const char* answer;
    int correct;
  } cases[] = {
      {"infotest_a", "2", 15},    {"infotest_b", "2", 15},    {"infotest_c", "2", 15},
      {"infotest_d", "2", 15},    {"infotest_e", "2", 15},    {"infotest_2002", "2", 15},
      {"infotest_e", "3", 10},    {"infotest_2002", "3", 10}, {"infotest_a", "65538", 0},
      {"infotest_a", "x", 0},
  };
  for (const auto& c : cases) {
    const auto run = RunTest(EditionOf(c.program), Always(c.answer));
    EXPECT_EQ(run->exit_code, 0) << c.program;
    EXPECT_EQ(CorrectShown(run->h.image()), c.correct) << c.program << " always " << c.answer;
  }
}

TEST(EditionRuns, TheTwoShowingsOfB36InInfotestEScoreApart) {
  const struct {
    const char* q35;
    const char* q36;
    int correct;
  } cases[] = {{"3", "3", 2}, {"3", "1", 1}, {"4", "3", 1}, {"1", "1", 0}};
  for (const auto& c : cases) {
    std::vector<std::string> answers = Always("9");
    answers[34] = c.q35;
    answers[35] = c.q36;
    const auto run = RunTest(EditionOf("infotest_e"), answers);
    EXPECT_EQ(CorrectShown(run->h.image()), c.correct) << c.q35 << " " << c.q36;
  }
}

TEST(EditionRuns, TitlePagesShowTheirSchoolYear) {
  for (const Program& p : kPrograms) {
    const auto run = RunTest(p.edition(), Always("1"));
    const std::string year = Span(run->h.device.waits().at(1), 13);
    const bool own = std::string_view(p.name) == "infotest_2002";
    EXPECT_NE(year.find(own ? "2002-2003" : "2004-2005"), std::string::npos) << p.name << ": " << year;
  }
}

TEST(EditionRuns, TypedLinesFlowFromScreenToScreen) {
  // Question 5 gets three answers on one line; the last line carries a word
  // more, which the result screen takes; one more Enter ends the run.
  std::vector<std::string> answers = Always("2");
  answers.erase(answers.begin() + 4, answers.begin() + 6);
  answers[4] = "2 2 2";
  answers.back() = "2 extra words";
  const auto run = RunTest(EditionOf("infotest_b"), answers);
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->h.device.waiting(), 0u);
  // Surname, title page, 34 answer lines, the last Enter.
  EXPECT_EQ(run->h.device.waits().size(), 37u);
  EXPECT_EQ(CorrectShown(run->h.image()), 15);
  // The question after the three-answer line is question 8.
  EXPECT_NE(Span(run->h.device.waits().at(7), 2).find("- 8"), std::string::npos);
}

TEST(EditionRuns, ColumnEightyKeepsTheBlueOfTheTitlePage) {
  const auto run = RunTest(EditionOf("infotest_a"), Always("1"));
  for (int number : {1, 36}) {
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(Attr(run->Question(number), 80, y) & 0x70, 0x10) << number << ", row " << y;
  }
}

TEST(EditionRuns, InputThatEndsMidwayEndsWithCode2) {
  Harness h;
  TypeLines(h.device, {"Petrenko", "", "1", "2"});
  EXPECT_EQ(ExitCodeOf([&] { RunInformaticsTest(h.screen, EditionOf("infotest_a")); }), 2);
  EXPECT_NE(Span(h.image(), 2).find("- 3"), std::string::npos);  // waiting on question 3
}

}  // namespace
}  // namespace urok::testing
