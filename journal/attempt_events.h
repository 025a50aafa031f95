// What a test attempt tells a listener as it happens, for a journal that
// takes every answer when it is given (a lab sitting on the teacher's
// computer) rather than one record at the end.
#pragma once

#include <string>
#include <string_view>

namespace urok::journal {

class AttemptEvents {
 public:
  virtual ~AttemptEvents() = default;
  // The attempt starts: the program, its school year (empty for a program
  // without one) and the surname as typed, in UTF-8 (empty when the program
  // asks none).
  virtual void Begin(std::string_view program, std::string_view school_year, std::string_view surname) = 0;
  // Question `question` (1 for the first asked) took the word `word` (UTF-8,
  // as the question screen read it); `id` is the question's bank identifier.
  virtual void Answer(int question, std::string_view id, std::string_view word) = 0;
  // The attempt ends: completed when its result screen was drawn.
  virtual void End(bool completed) = 0;
  // The run is ending: what is still on its way is delivered or kept for a
  // later run, within a bounded wait. Called before Report.
  virtual void Finish() {}
  // What went wrong, for standard error once the screen is restored; empty
  // when all is well.
  virtual std::string Report() const { return {}; }
};

}  // namespace urok::journal
