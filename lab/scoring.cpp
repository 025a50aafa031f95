/*
 * Replays the typed words against a program's answer key and builds the journal record from the
 * result. A program name is looked up among the informatics editions first, then compared with
 * kPedagogy. The two kinds share the same walk in ask order but tally differently: one running
 * total, or one counter per notion. ScoreAttempt keeps the tally in a local TestState and passes
 * it to FillCounts before Finish sets the status, so no attempt leaves anything behind for the
 * next.
 */
#include "lab/scoring.h"

#include <cstddef>

#include "codepage/cp866.h"
#include "editions/editions.h"
#include "pedtest/edition.h"
#include "screen/number_format.h"
#include "testrunner/journal_entry.h"
#include "testrunner/test_state.h"

namespace urok::lab {
namespace {

constexpr std::string_view kPedagogy = "pedtest";

const Edition* InformaticsEdition(std::string_view program) {
  for (const Edition& edition : editions::AllEditions()) {
    if (edition.program == program) return &edition;
  }
  return nullptr;
}

const CategoryEdition& PedagogyEdition() {
  // Built on the first call and kept until the process ends, so references to it stay valid; C++
  // makes this first initialisation thread-safe.
  static const CategoryEdition edition = pedagogy::Pedtest();
  return edition;
}

// The word as the question screen reads it: code page 866, 32 characters at
// most.
WholeNumber Parse(const std::string& word) {
  std::string typed = cp866::FromUtf8(word);
  // Cut after the conversion, when one byte is one character. On the UTF-8 text the same cut would
  // stop after 16 Cyrillic letters.
  if (typed.size() > 32) typed.resize(32);
  return ParseWholeNumber(typed);
}

journal::Record Finish(journal::Record record, bool completed) {
  record.status = std::string(completed ? journal::kStatusCompleted : journal::kStatusInterrupted);
  return record;
}

}  // namespace

std::vector<std::string_view> TestPrograms() {
  std::vector<std::string_view> programs;
  for (const Edition& edition : editions::AllEditions()) programs.push_back(edition.program);
  programs.push_back(kPedagogy);
  return programs;
}

int QuestionCount(std::string_view program) {
  if (const Edition* edition = InformaticsEdition(program)) return static_cast<int>(edition->ask_order.size());
  if (program == kPedagogy) return static_cast<int>(PedagogyEdition().ask_order.size());
  return 0;
}

std::optional<journal::Record> ScoreAttempt(std::string_view program, std::span<const std::string> words,
                                            bool completed) {
  // The indexing of ask_order below relies on this check. An unknown program counts 0 questions,
  // so with any word it ends here; with no words it passes and is refused after the informatics
  // branch.
  if (static_cast<int>(words.size()) > QuestionCount(program)) return std::nullopt;
  TestState state;
  journal::Record record;
  record.program = std::string(program);
  // The same steps as the program's run: each question counts as asked when
  // it is shown, the answer is scored as it is read, and the record's counts
  // are those the result screen would show at that moment.
  if (const Edition* edition = InformaticsEdition(program)) {
    record.school_year = std::string(edition->school_year);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const QuestionRecord& question = *edition->ask_order[i];
      state.question_counter = static_cast<std::int16_t>(i + 1);
      state.answer = Parse(words[i]);
      if (state.answer.value == question.correct) state.correct_answers += 1.0;
      AddAnswer(record.answers, question.id, state.answer, question.correct);
    }
    // An interrupted attempt counts the question on the screen as asked.
    const int asked = static_cast<int>(words.size()) + (completed ? 0 : words.size() < edition->ask_order.size());
    FillCounts(record, *edition, state, asked);
    return Finish(std::move(record), completed);
  }
  if (program != kPedagogy) return std::nullopt;
  const CategoryEdition& edition = PedagogyEdition();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CategoryQuestionRecord& question = *edition.ask_order[i];
    state.question_counter = static_cast<std::int16_t>(i + 1);
    state.answer = Parse(words[i]);
    if (state.answer.value == question.correct) {
      // The right answer is credited to its question's notion instead of to correct_answers.
      state.notion_counters[static_cast<std::size_t>(question.notion)] += 1.0;
    }
    AddAnswer(record.answers, question.id, state.answer, question.correct);
  }
  // Interrupted after 5 words of 20, asked is 6; after all 20 it stays 20, since no further
  // question was on the screen. A completed attempt counts just its words.
  const int asked = static_cast<int>(words.size()) + (completed ? 0 : words.size() < edition.ask_order.size());
  FillCounts(record, edition, state, asked);
  return Finish(std::move(record), completed);
}

}  // namespace urok::lab
