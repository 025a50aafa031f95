// The result screens: the informatics one with its grade line and surname, and
// the category one with a line per notion.
#include <cstdint>

#include "screen/colors.h"
#include "testrunner/screens.h"
#include "testrunner/texts.h"

namespace urok {

using namespace runner_texts;
using namespace color;

namespace {

// A count of correct answers: three columns, no decimals.
void WriteCount(TextScreen& screen, double count) { screen.Write(count, 3, 0); }

// A share in per cent: five columns and two decimals; 100.00 takes six and
// pushes the sign one column right.
void WritePercent(TextScreen& screen, double percent) {
  screen.Write(percent, 5, 2);
  screen.Write(kPercentSign);
}

// The top of both result screens: a black screen, everything in yellow, and
// the title.
void BeginResultScreen(TextScreen& screen) {
  screen.Window(1, 1, 80, 25);
  screen.TextBackground(kBlack);
  screen.TextColor(kYellow);
  screen.ClrScr();
  screen.GotoXY(25, 4);
  screen.WriteLn(kResultTitle);
}

}  // namespace

void ShowResultScreen(TextScreen& screen, const TestState& state, std::span<const GradeBand> grades) {
  BeginResultScreen(screen);

  screen.GotoXY(24, 7);
  screen.Write(kQuestionTotalLabel);
  screen.Write(std::int64_t{state.question_counter}, 0);
  screen.WriteLn();
  screen.WriteLn();

  screen.GotoXY(20, 9);
  screen.Write(kCorrectLabel);
  WriteCount(screen, state.correct_answers);
  screen.Write(kTotalGap);
  WritePercent(screen, state.correct_answers / state.question_counter * 100);
  for (int i = 0; i < 4; ++i) screen.WriteLn();

  // The cursor is in column 1 of row 13; every band is tested, and the grade
  // line places itself by its leading blanks.
  for (const GradeBand& band : grades) {
    if (band.lowest <= state.correct_answers && state.correct_answers <= band.highest) {
      screen.WriteLn(band.line);
    }
  }

  screen.GotoXY(24, 11);
  screen.WriteLn(state.surname);

  // Normally takes only the rest of the last answer's line, without waiting.
  screen.ReadLn();
}

void ShowCategoryResultScreen(TextScreen& screen, TestState& state, const CategoryEdition& edition) {
  BeginResultScreen(screen);

  // A fixed text: the number of questions asked is not written.
  screen.GotoXY(24, 7);
  screen.WriteLn(edition.question_total_line);
  screen.WriteLn();

  const auto& counters = state.notion_counters;
  state.total_correct = counters[0] + counters[1] + counters[2];

  screen.GotoXY(20, 9);
  screen.Write(kCorrectLabel);
  WriteCount(screen, state.total_correct);
  screen.Write(kTotalGap);
  WritePercent(screen, state.total_correct / edition.question_total * 100.0);
  screen.WriteLn();

  for (std::size_t i = 0; i < counters.size(); ++i) {
    screen.GotoXY(24, 11 + static_cast<int>(i));
    screen.Write(edition.notions[i].result_label);
    WriteCount(screen, counters[i]);
    screen.Write(kNotionGap);
    WritePercent(screen, counters[i] / edition.questions_per_notion * 100.0);
    screen.WriteLn();
  }

  screen.ReadLn();
}

}  // namespace urok
