/*
 * Keeps the journal's record of one attempt in step with the test. The constructor begins the
 * attempt and holds on to the record the recorder returns; Asking and Answered then rewrite its
 * counts in place, and Complete closes it. A null record_ means there is nothing to write to, and
 * turns those calls into no-ops. Edition and state are held by pointer, so both must outlive the
 * entry.
 */
#include "testrunner/journal_entry.h"

#include <string>

#include "codepage/cp866.h"
#include "screen/number_format.h"

namespace urok {
namespace {

// Percentages two decimals, as the result screens write them, without the
// screen's padding.
std::string Percent(double value) { return FormatReal(value, 0, 2); }
std::string Count(double value) { return FormatReal(value, 0, 0); }

}  // namespace

int MarkOf(std::span<const GradeBand> grades, double correct) {
  // Both ends of a band belong to it, and the first match wins. With bands 0 to 2 and 3 to 5, a
  // count of 4 gives mark 1.
  for (std::size_t i = 0; i < grades.size(); ++i) {
    if (grades[i].lowest <= correct && correct <= grades[i].highest) return static_cast<int>(i);
  }
  return -1;
}

AttemptEntry::AttemptEntry(journal::Recorder* journal, const Edition& edition, const TestState& state)
    : journal_(journal), edition_(&edition), state_(&state) {
  if (!journal_) return;
  journal::Record start;
  start.program = std::string(edition.program);
  start.school_year = std::string(edition.school_year);
  start.surname = cp866::ToUtf8(state.surname);
  record_ = journal_->BeginAttempt(start);
  // Fills in the counts at once, so the record is complete even if the program ends before the
  // first question.
  if (record_) Update(state, state.question_counter);
}

AttemptEntry::AttemptEntry(journal::Recorder* journal, const CategoryEdition& edition, const TestState& state)
    : journal_(journal), category_(&edition), state_(&state) {
  if (!journal_) return;
  journal::Record start;
  start.program = std::string(edition.program);
  record_ = journal_->BeginAttempt(start);
  if (record_) Update(state, state.question_counter);
}

void FillCounts(journal::Record& r, const Edition& edition, const TestState& state, int asked) {
  r.asked = std::to_string(asked);
  const bool any = asked > 0;
  r.correct = Count(state.correct_answers);
  // The share is of the questions asked so far. With none asked it stays empty, which also avoids
  // dividing by zero.
  r.percent = any ? Percent(state.correct_answers / asked * 100) : "";
  const int mark = MarkOf(edition.grades, state.correct_answers);
  r.mark = any && mark >= 0 ? std::to_string(mark) : "";
}

void FillCounts(journal::Record& r, const CategoryEdition& edition, const TestState& state, int asked) {
  r.asked = std::to_string(asked);
  const bool any = asked > 0;
  const auto& counters = state.notion_counters;
  // Added in the order the result screen adds them.
  const double total = counters[0] + counters[1] + counters[2];
  r.correct = Count(total);
  // Unlike the other test, the divisor is the whole test, not the questions asked: a total of 9
  // out of 36 gives 25 percent, however many have been shown.
  r.percent = any ? Percent(total / edition.question_total * 100.0) : "";
  // The order must match that of the counters, and there must be a target for each of them.
  std::string* notions[] = {&r.didactics, &r.methodology, &r.technology};
  for (std::size_t i = 0; i < counters.size(); ++i) {
    *notions[i] = any ? Percent(counters[i] / edition.questions_per_notion * 100.0) : "";
  }
}

void AddAnswer(std::string& answers, std::string_view id, const WholeNumber& answer, int correct_option) {
  if (!answers.empty()) answers += ';';
  answers += id;
  answers += ':';
  if (answer.ok) answers += std::to_string(answer.value);
  answers += ':';
  answers += answer.value == correct_option ? '1' : '0';
}

void AttemptEntry::Update(const TestState& state, int asked) {
  if (edition_) {
    FillCounts(*record_, *edition_, state, asked);
  } else {
    FillCounts(*record_, *category_, state, asked);
  }
}

void AttemptEntry::Asking(const TestState& state) {
  // The question on its way to the screen is not in the counter yet: with the counter at 4, it is
  // recorded as the fifth asked. Answered takes the counter as it stands, so the caller must have
  // raised it by then.
  if (record_) Update(state, state.question_counter + 1);
}

void AttemptEntry::Answered(const TestState& state, std::string_view id, int correct_option) {
  if (!record_) return;
  AddAnswer(record_->answers, id, state.answer, correct_option);
  Update(state, state.question_counter);
  journal_->Answered(state.question_counter, id, cp866::ToUtf8(state.answer_word));
}

void AttemptEntry::Complete(TextScreen& screen) {
  if (!record_) return;
  Update(*state_, state_->question_counter);
  // From here on the entry is closed: a late Asking, Answered or second Complete does nothing.
  record_ = nullptr;
  // The pupil sees the result before the journal is written, however long
  // a network share takes.
  screen.Present();
  journal_->CompleteAttempt();
}

}  // namespace urok
