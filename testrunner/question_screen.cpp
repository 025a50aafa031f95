// The question screen: five boxes drawn over each other, the question and its
// options, and one answer read and scored.
#include <cstdint>

#include "screen/colors.h"
#include "screen/number_format.h"
#include "testrunner/screens.h"
#include "testrunner/texts.h"

namespace urok {

using namespace runner_texts;
using namespace color;

namespace {

// Backgrounds count modulo 8: these give black and green.
constexpr int kShadowBackground = 8;
constexpr int kOptionsBackground = 10;

}  // namespace

void ShowQuestionScreen(TextScreen& screen, TestState& state, const QuestionView& question,
                        const QuestionColours& colours, double& score) {
  // The frame: a blue band in columns 76-79 beside the cyan screen. Column 80
  // keeps what the screen before left there.
  screen.Window(1, 1, 79, 25);
  screen.TextBackground(kBlue);
  screen.ClrScr();
  screen.Window(1, 1, 75, 25);
  screen.TextBackground(kCyan);
  screen.ClrScr();

  // The question box, 72 columns by 4 rows. Its text wraps at the right edge,
  // and a line end or wrap on its last row scrolls it.
  screen.Window(2, 2, 73, 5);
  screen.TextBackground(kMagenta);
  screen.ClrScr();
  screen.TextColor(kYellow);
  screen.GotoXY(22, question.heading_row);
  state.question_counter = static_cast<std::int16_t>(state.question_counter + 1);
  screen.Write(question.heading_text);
  screen.Write(std::int64_t{state.question_counter}, 0);
  screen.WriteLn();
  screen.GotoXY(question.text_col, question.text_row);
  screen.TextColor(kWhite);
  for (const std::string_view line : question.text_lines) screen.WriteLn(line);

  // The shadow, of which the options box leaves a black edge uncovered.
  screen.Window(5, 8, 73, 24);
  screen.TextBackground(kShadowBackground);
  screen.ClrScr();

  // The options box, 70 columns by 17 rows.
  screen.Window(3, 7, 72, 23);
  screen.TextBackground(kOptionsBackground);
  screen.ClrScr();
  screen.TextColor(colours.title_and_rule);
  screen.GotoXY(15, 1);
  screen.WriteLn(kOptionsTitle);
  screen.GotoXY(14, 2);
  screen.WriteLn(kRule);
  screen.TextColor(colours.options);
  for (const OptionItem& item : question.option_items) {
    screen.Write(item.text);
    if (item.line_end) screen.WriteLn();
  }

  // The answer box, inside the options box; the answer echoes in red.
  screen.Window(25, 21, 55, 22);
  screen.TextBackground(kLightGrey);
  screen.ClrScr();
  screen.TextColor(kLightMagenta);
  screen.Write(kAnswerPrompt);
  screen.TextColor(kRed);

  // A word that is not a whole number reads as 0: a wrong answer like any
  // other, with nothing shown.
  state.answer_word = screen.ReadWord();
  state.answer = ParseWholeNumber(state.answer_word);
  if (state.answer.value == question.correct) score += 1.0;
}

OptionItems ItemsOf(const std::array<OptionEntry, 4>& options) {
  OptionItems out;
  for (const OptionEntry& entry : options) {
    out.items[out.count++] = OptionItem{{}, true};
    for (int i = 0; i < entry.line_count; ++i) {
      out.items[out.count++] = OptionItem{entry.lines[static_cast<std::size_t>(i)], true};
    }
  }
  return out;
}

void ShowQuestionScreen(TextScreen& screen, TestState& state, const QuestionRecord& record) {
  const OptionItems items = ItemsOf(record.options);
  const QuestionView question{
      .heading_text = kHeadingText,
      .heading_row = record.heading_row,
      .text_col = record.text_col,
      .text_row = record.text_row,
      .text_lines = std::span(record.text_lines).first(static_cast<std::size_t>(record.text_line_count)),
      .option_items = items.view(),
      .correct = record.correct,
  };
  ShowQuestionScreen(screen, state, question, kInformaticsColours, state.correct_answers);
}

void ShowCategoryQuestionScreen(TextScreen& screen, TestState& state,
                                const CategoryQuestionRecord& record) {
  const QuestionView question{
      .heading_text = record.heading_text,
      .heading_row = record.heading_row,
      .text_col = record.text_col,
      .text_row = record.text_row,
      .text_lines = std::span(&record.text, 1),
      .option_items = record.items,
      .correct = record.correct,
  };
  ShowQuestionScreen(screen, state, question, kCategoryColours,
                     state.notion_counters[static_cast<std::size_t>(record.notion)]);
}

}  // namespace urok
