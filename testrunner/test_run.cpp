#include "testrunner/test_run.h"

#include <array>
#include <string_view>

#include "testrunner/screens.h"
#include "testrunner/test_state.h"

namespace urok {

void RunInformaticsTest(TextScreen& screen, const Edition& edition) {
  TestState state;
  ShowSurnamePrompt(screen, state);
  ShowTitlePage(screen, TitlePage{edition.title, {}});
  for (const QuestionRecord* record : edition.ask_order) ShowQuestionScreen(screen, state, *record);
  ShowResultScreen(screen, state, edition.grades);
  // The wait that keeps the result screen visible.
  screen.ReadLn();
}

void RunCategoryTest(TextScreen& screen, const CategoryEdition& edition) {
  TestState state;
  std::array<std::string_view, 3> notion_lines{};
  for (std::size_t i = 0; i < notion_lines.size(); ++i) notion_lines[i] = edition.notions[i].title_line;
  ShowTitlePage(screen, TitlePage{edition.title, notion_lines});
  for (const CategoryQuestionRecord* record : edition.ask_order) {
    ShowCategoryQuestionScreen(screen, state, *record);
  }
  ShowCategoryResultScreen(screen, state, edition);
  screen.ReadLn();
}

}  // namespace urok
