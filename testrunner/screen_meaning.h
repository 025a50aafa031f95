// What a test run shows, as data rather than as screen cells: the program's
// title, the question with its number and options, and the result. A page
// that reads or taps (a screen reader, a phone) renders it beside the screen,
// which stays exactly as the programs draw it. The texts are readable UTF-8
// Ukrainian (ReadableText): the screens' code page 866 bytes with the Latin i
// read as the Ukrainian і and letter-spaced words closed up.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testrunner/records.h"
#include "testrunner/test_state.h"

namespace urok {

// One option a pupil can choose by typing its number.
struct OptionMeaning {
  int number = 0;
  std::string text;
};

// A question as the pupil must understand it.
struct QuestionMeaning {
  int number = 0;  // the number the heading shows, 1 for the first
  int count = 0;   // how many questions the run asks
  std::string text;
  std::vector<OptionMeaning> options;
};

// One notion's line of the category result.
struct NotionResult {
  std::string name;
  double correct = 0;
  double percent = 0;
};

// The result screen's figures.
struct ResultMeaning {
  int asked = 0;
  double correct = 0;
  double percent = 0;
  std::string mark;                   // the grade line; empty for the category test
  std::vector<NotionResult> notions;  // the category test's notions; empty otherwise
};

// Told of each screen of a run as it is drawn. Every call does nothing by
// default; the native programs pass none.
class ScreenMeaning {
 public:
  virtual ~ScreenMeaning() = default;
  // The program's title, from the title page.
  virtual void Title(const std::string& /*title*/) {}
  // What the program waits for now, in words: the surname, Enter.
  virtual void Prompt(const std::string& /*prompt*/) {}
  virtual void Question(const QuestionMeaning& /*question*/) {}
  virtual void Result(const ResultMeaning& /*result*/) {}
};

// A code page 866 screen text as readable UTF-8: a Latin i or I inside a word
// of Cyrillic letters becomes the Cyrillic і or І, and so does a lowercase i
// standing alone (the word "і"; a lone capital I is a Roman numeral); runs of
// three or more single letters with one or two blanks between them close up
// into words; blanks collapse to one and the ends are trimmed.
std::string ReadableText(std::string_view cp866);

// Lines that continue each other as one readable text: joined by a blank, a
// word hyphenated at a line end joined up again.
std::string ReadableLines(std::span<const std::string_view> lines);

// The meaning of an informatics question shown as `number` of `count`.
QuestionMeaning MeaningOf(const QuestionRecord& record, int number, int count);
// The meaning of a category question: its option area is split into options
// where a piece starts with a number and a point.
QuestionMeaning MeaningOf(const CategoryQuestionRecord& record, int number, int count);

// The program's title from the title page's block.
std::string TitleOf(const TitleTexts& title);

// The informatics result as the result screen shows it from `state`.
ResultMeaning ResultOf(const TestState& state, std::span<const GradeBand> grades);
// The category result, once its screen has added up the notions.
ResultMeaning ResultOf(const TestState& state, const CategoryEdition& edition);

}  // namespace urok
