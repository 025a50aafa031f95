/*
 * Flattens test screens and drawn tickets into plain C arguments for functions the page
 * implements. Lists are split into parallel arrays with one shared count. Nothing is kept between
 * calls and the pointers are only borrowed, so the page must copy whatever it needs before the
 * call returns.
 */
#include "web/twin_bridge.h"

#include <vector>

// Implemented by the page (twin_imports.js); every text is UTF-8.
extern "C" {
void urok_js_twin_title(const char* title);
void urok_js_twin_prompt(const char* prompt);
// `numbers` and `texts` hold `option_count` options.
void urok_js_twin_question(int number, int count, const char* text, const int* numbers, const char* const* texts,
                           int option_count);
// `names`, `corrects` and `percents` hold `notion_count` notions.
void urok_js_twin_result(int asked, double correct, double percent, const char* mark, const char* const* names,
                         const double* corrects, const double* percents, int notion_count);
void urok_js_twin_ticket(const char* surname, int ticket);
}

namespace urok::web {

void PageMeaning::Title(const std::string& title) { urok_js_twin_title(title.c_str()); }

void PageMeaning::Prompt(const std::string& prompt) { urok_js_twin_prompt(prompt.c_str()); }

void PageMeaning::Question(const QuestionMeaning& question) {
  std::vector<int> numbers;
  std::vector<const char*> texts;
  // The reference matters: `texts` stores pointers into the caller's strings, which would dangle
  // if each option were a loop-local copy.
  for (const OptionMeaning& option : question.options) {
    numbers.push_back(option.number);
    texts.push_back(option.text.c_str());
  }
  // With no options the count is 0 and `data()` may be null, so the count decides whether the
  // arrays can be read.
  urok_js_twin_question(question.number, question.count, question.text.c_str(), numbers.data(), texts.data(),
                        static_cast<int>(numbers.size()));
}

void PageMeaning::Result(const ResultMeaning& result) {
  std::vector<const char*> names;
  std::vector<double> corrects;
  std::vector<double> percents;
  for (const NotionResult& notion : result.notions) {
    names.push_back(notion.name.c_str());
    corrects.push_back(notion.correct);
    percents.push_back(notion.percent);
  }
  // `names.size()` stands for all three lengths because each pass pushes once to each array.
  urok_js_twin_result(result.asked, result.correct, result.percent, result.mark.c_str(), names.data(),
                      corrects.data(), percents.data(), static_cast<int>(names.size()));
}

void TellPageOfTicket(const std::string& surname, int ticket) { urok_js_twin_ticket(surname.c_str(), ticket); }

}  // namespace urok::web
