#include "testrunner/test_run.h"

#include <array>
#include <string>
#include <string_view>

#include "codepage/cp866.h"
#include "screen/number_format.h"
#include "testrunner/journal_entry.h"
#include "testrunner/screens.h"
#include "testrunner/test_state.h"

namespace urok {

void RunInformaticsTest(TextScreen& screen, const Edition& edition, journal::Recorder* journal) {
  TestState state;
  ShowSurnamePrompt(screen, state);
  AttemptEntry entry(journal, edition, state);
  ShowTitlePage(screen, TitlePage{edition.title, {}});
  for (const QuestionRecord* record : edition.ask_order) {
    entry.Asking(state);
    ShowQuestionScreen(screen, state, *record);
    entry.Answered(state, record->id, record->correct);
  }
  ShowResultScreen(screen, state, edition.grades);
  entry.Complete(screen);
  // The wait that keeps the result screen visible.
  screen.ReadLn();
}

void RunCategoryTest(TextScreen& screen, const CategoryEdition& edition, journal::Recorder* journal) {
  TestState state;
  AttemptEntry entry(journal, edition, state);
  std::array<std::string_view, 3> notion_lines{};
  for (std::size_t i = 0; i < notion_lines.size(); ++i) notion_lines[i] = edition.notions[i].title_line;
  ShowTitlePage(screen, TitlePage{edition.title, notion_lines});
  for (const CategoryQuestionRecord* record : edition.ask_order) {
    entry.Asking(state);
    ShowCategoryQuestionScreen(screen, state, *record);
    entry.Answered(state, record->id, record->correct);
  }
  ShowCategoryResultScreen(screen, state, edition);
  entry.Complete(screen);
  screen.ReadLn();
}

}  // namespace urok
