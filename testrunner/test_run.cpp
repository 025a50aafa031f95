/*
 * Drives one test run from start to finish, with a local TestState carrying the question counter,
 * last answer and scores from screen to screen. Around each question screen, the listener and the
 * attempt entry are told first, then the screen blocks for the answer and scores it, then the
 * entry gets the answered state. Results reverse this: the screen draws first and the listener is
 * told afterwards.
 */
#include "testrunner/test_run.h"

#include <array>
#include <string>
#include <string_view>

#include "codepage/cp866.h"
#include "screen/number_format.h"
#include "testrunner/journal_entry.h"
#include "testrunner/screens.h"
#include "testrunner/test_state.h"
#include "testrunner/texts.h"

namespace urok {
namespace {

// Nobody listening: the native programs.
ScreenMeaning& Or(ScreenMeaning* meaning) {
  // One shared instance is enough because the base class holds no data and its calls do nothing;
  // callers can then report without testing for null.
  static ScreenMeaning none;
  return meaning ? *meaning : none;
}

// The question about to be drawn: its number is the counter the screen raises.
int NextNumber(const TestState& state) { return state.question_counter + 1; }

// The title page waits for Enter after the title.
void TellTitle(ScreenMeaning& meaning, const TitleTexts& title) {
  meaning.Title(TitleOf(title));
  meaning.Prompt(ReadableText(runner_texts::kEnterLine));
}

}  // namespace

void RunInformaticsTest(TextScreen& screen, const Edition& edition, journal::Recorder* journal,
                        ScreenMeaning* meaning_or_null) {
  ScreenMeaning& meaning = Or(meaning_or_null);
  const int count = static_cast<int>(edition.ask_order.size());
  TestState state;
  meaning.Prompt(ReadableText(runner_texts::kSurnamePrompt));
  ShowSurnamePrompt(screen, state);
  // Built after the prompt, so the state it receives already holds the surname.
  AttemptEntry entry(journal, edition, state);
  TellTitle(meaning, edition.title);
  ShowTitlePage(screen, TitlePage{edition.title, {}});
  for (const QuestionRecord* record : edition.ask_order) {
    entry.Asking(state);
    // Must precede the question screen, which raises the counter: at 0 this reports question 1,
    // the number the heading will show.
    meaning.Question(MeaningOf(*record, NextNumber(state), count));
    ShowQuestionScreen(screen, state, *record);
    entry.Answered(state, record->id, record->correct);
  }
  ShowResultScreen(screen, state, edition.grades);
  meaning.Result(ResultOf(state, edition.grades));
  entry.Complete(screen);
  // The wait that keeps the result screen visible.
  screen.ReadLn();
}

void RunCategoryTest(TextScreen& screen, const CategoryEdition& edition, journal::Recorder* journal,
                     ScreenMeaning* meaning_or_null) {
  ScreenMeaning& meaning = Or(meaning_or_null);
  const int count = static_cast<int>(edition.ask_order.size());
  TestState state;
  AttemptEntry entry(journal, edition, state);
  // The title page gets only a span over this array, so it must outlive that call.
  std::array<std::string_view, 3> notion_lines{};
  for (std::size_t i = 0; i < notion_lines.size(); ++i) notion_lines[i] = edition.notions[i].title_line;
  TellTitle(meaning, edition.title);
  ShowTitlePage(screen, TitlePage{edition.title, notion_lines});
  for (const CategoryQuestionRecord* record : edition.ask_order) {
    entry.Asking(state);
    meaning.Question(MeaningOf(*record, NextNumber(state), count));
    ShowCategoryQuestionScreen(screen, state, *record);
    entry.Answered(state, record->id, record->correct);
  }
  ShowCategoryResultScreen(screen, state, edition);
  // Needs the result screen to have run, since that sets total_correct: notion counts 5, 6 and 4
  // give 15, or 75 per cent of a question_total of 20.
  meaning.Result(ResultOf(state, edition));
  entry.Complete(screen);
  // The result screen's own ReadLn normally takes just the rest of the last answer's line, so this
  // second one does the waiting.
  screen.ReadLn();
}

}  // namespace urok
