// The state that the screens of one test run share. One object lives from the
// start of the program to its end; only the screens read and change it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/number_format.h"

namespace urok {

struct TestState {
  // Raised just before each question screen writes its heading, so it is the
  // number that heading shows; the result screen's divisor.
  std::int16_t question_counter = 0;
  // Whole counts held as real numbers: the result screen writes them and
  // compares them with the grade bands as reals.
  double correct_answers = 0.0;
  // The typed surname, up to 255 characters of code page 866.
  std::string surname;
  // The answer the last question screen read (not ok: the word was not a
  // whole number, which scores like any wrong answer).
  WholeNumber answer;
  // The word that answer was read from, as typed (code page 866).
  std::string answer_word;

  // The category test counts correct answers per notion instead, and adds
  // them up on its result screen.
  std::array<double, 3> notion_counters{};
  double total_correct = 0.0;
};

}  // namespace urok
