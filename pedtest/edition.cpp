/*
 * Gathers the bank's constants into the one edition value that the test runner takes.
 */
#include "pedtest/edition.h"

#include "pedtest/bank.h"

namespace urok::pedagogy {

CategoryEdition Pedtest() {
  CategoryEdition edition{
      .ask_order = AskOrder(),
      .title = kTitle,
      .question_total_line = kQuestionTotalLine,
      .question_total = kQuestionCount,
      .questions_per_notion = kQuestionsPerNotion,
      .program = "pedtest",
  };
  for (const NotionTexts& texts : kNotions) {
    // Filed by enum value, not loop position, so reordering kNotions cannot swap texts.
    edition.notions[static_cast<std::size_t>(texts.notion)] = {texts.title_line, texts.result_label};
  }
  return edition;
}

}  // namespace urok::pedagogy
