/*
 * Forwards the events of a test attempt to functions the page supplies. PageAttemptEvents asks the
 * page first and hands out a PageEvents only on a non-zero answer; that object keeps no state and
 * turns each event into one C call.
 */
#include "web/lab_bridge.h"

#include <string>
#include <string_view>

extern "C" {
int urok_js_lab_wanted();
void urok_js_lab_begin(const char* program, const char* school_year, const char* surname);
void urok_js_lab_answer(int question, const char* id, const char* word);
void urok_js_lab_end(int completed);
}

namespace urok::web {
namespace {

// The page takes C strings; the views the recorder passes need not end in one.
class PageEvents final : public journal::AttemptEvents {
 public:
  void Begin(std::string_view program, std::string_view school_year, std::string_view surname) override {
    // The temporary strings live only until this call returns, so the page has to copy the text
    // before then.
    urok_js_lab_begin(std::string(program).c_str(), std::string(school_year).c_str(), std::string(surname).c_str());
  }
  void Answer(int question, std::string_view id, std::string_view word) override {
    urok_js_lab_answer(question, std::string(id).c_str(), std::string(word).c_str());
  }
  void End(bool completed) override { urok_js_lab_end(completed ? 1 : 0); }
};

}  // namespace

std::unique_ptr<journal::AttemptEvents> PageAttemptEvents() {
  if (urok_js_lab_wanted() == 0) return nullptr;
  return std::make_unique<PageEvents>();
}

}  // namespace urok::web
