// A test attempt as the results journal records it: the run tells it when a
// question is shown and answered, and it keeps the journal's record of the
// attempt current, with the counts, percentages and mark the result screen
// would show at that moment. So whenever the program ends, the record holds
// the counts so far.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "journal/recorder.h"
#include "screen/number_format.h"
#include "screen/text_screen.h"
#include "testrunner/records.h"
#include "testrunner/test_state.h"

namespace urok {

class AttemptEntry {
 public:
  // Opens the attempt (nothing happens without a journal). The informatics
  // test opens it once the surname is typed, the category test at its start.
  AttemptEntry(journal::Recorder* journal, const Edition& edition, const TestState& state);
  AttemptEntry(journal::Recorder* journal, const CategoryEdition& edition, const TestState& state);

  // A question screen is about to be shown: it counts as asked.
  void Asking(const TestState& state);
  // The question screen read `state.answer` for the record `id`.
  void Answered(const TestState& state, std::string_view id, int correct_option);
  // The result screen is drawn: shows it and writes the attempt as completed.
  void Complete(TextScreen& screen);

 private:
  void Update(const TestState& state, int asked);

  journal::Recorder* journal_ = nullptr;
  journal::Record* record_ = nullptr;
  const Edition* edition_ = nullptr;
  const CategoryEdition* category_ = nullptr;
  const TestState* state_ = nullptr;
};

// The mark of a count of correct answers: the position of its band in the
// grade table, which runs from the lowest band (0) to 12; -1 when no band
// holds the count.
int MarkOf(std::span<const GradeBand> grades, double correct);

// The counts, percentages and mark of an attempt after `asked` questions, as
// the result screen would show them then.
void FillCounts(journal::Record& record, const Edition& edition, const TestState& state, int asked);
void FillCounts(journal::Record& record, const CategoryEdition& edition, const TestState& state, int asked);

// Adds one answer to an answers column (B10:2:1;B20:3:0;B21::0): the
// question's id, the number read (empty when the word was none) and 1 when it
// was the correct option.
void AddAnswer(std::string& answers, std::string_view id, const WholeNumber& answer, int correct_option);

}  // namespace urok
