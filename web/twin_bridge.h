// The tests' screens told to the page as data (testrunner/screen_meaning.h),
// which renders them as readable, tappable HTML beside the canvas (twin.js).
#pragma once

#include <string>

#include "testrunner/screen_meaning.h"

namespace urok::web {

// Tells the page's twin of each screen of a test run.
class PageMeaning final : public ScreenMeaning {
 public:
  void Title(const std::string& title) override;
  void Prompt(const std::string& prompt) override;
  void Question(const QuestionMeaning& question) override;
  void Result(const ResultMeaning& result) override;
};

// Tells the page's twin of a drawn ticket (ticketdraw).
void TellPageOfTicket(const std::string& surname, int ticket);

}  // namespace urok::web
