// The question screen: the picture each kind of record leaves in the question
// box, the colours of every box, and which typed words score.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editions/bank.h"
#include "editions/variants.h"
#include "testrunner/screens.h"
#include "testing/harness.h"
#include "testrunner/texts.h"

namespace urok::testing {
namespace {

using editions::B01;
using runner_texts::kHeadingText;

std::string Heading(int number) { return std::string(kHeadingText) + std::to_string(number); }
std::string_view TextOf(const QuestionRecord& record, int line = 0) {
  return record.text_lines[static_cast<std::size_t>(line)];
}

// The screen at the moment the answer is asked for, the record shown as
// question `number`.
ScreenImage QuestionPicture(const QuestionRecord& record, int number) {
  Harness h;
  TestState state;
  state.question_counter = static_cast<std::int16_t>(number - 1);
  h.device.TypeLine("9");
  ShowQuestionScreen(h.screen, state, record);
  return h.device.waits().at(0);
}

// The four rows of the question box (screen rows 2-5, columns 2-73).
std::array<std::string, 4> BoxRows(const ScreenImage& image) {
  std::array<std::string, 4> rows;
  for (int i = 0; i < 4; ++i) rows[static_cast<std::size_t>(i)] = Span(image, 2 + i, 2, 73);
  return rows;
}

TEST(QuestionBox, EachKindOfRecordEndsInItsOwnPicture) {
  using namespace editions;
  const std::string b18 = std::string(TextOf(B18));
  const std::string b25 = std::string(TextOf(B25));
  const struct {
    const char* name;
    const QuestionRecord* record;
    int number;
    std::array<std::string, 4> box;  // question box rows, relative to the box
  } cases[] = {
      // One line at row 4: the line end on the last row scrolls once.
      {"B01", &B01, 1, {At(22, Heading(1)), "", At(22, TextOf(B01)), ""}},
      // A two-digit number ends one column further right; nothing else moves.
      {"B01 as 10", &B01, 10, {At(22, Heading(10)), "", At(22, TextOf(B01)), ""}},
      // One line at (2,3) that fits: no scroll.
      {"B16", &B16, 1, {"", At(22, Heading(1)), At(2, TextOf(B16)), ""}},
      // 69 characters from column 5: the wrap and the line end scroll twice.
      {"B18", &B18, 1, {"", At(5, b18.substr(0, 68)), b18.substr(68), ""}},
      // 68 characters end in the last column: the wrap comes before the line end.
      {"B18-d", &B18_d, 25, {"", At(5, TextOf(B18_d)), "", ""}},
      // 91 characters from (2,3): 71 on the first row, the rest from column 1.
      {"B25", &B25, 1, {At(22, Heading(1)), At(2, b25.substr(0, 71)), b25.substr(71), ""}},
      // Two text lines from (2,3), the second placed by its own blanks.
      {"B17", &B17, 1, {At(22, Heading(1)), At(2, TextOf(B17, 0)), std::string(TextOf(B17, 1)), ""}},
      // Heading on row 1, text at (2,2): no scroll.
      {"B16-d", &B16_d, 7, {At(22, Heading(7)), At(2, TextOf(B16_d)), "", ""}},
  };
  for (const auto& c : cases) {
    const auto rows = BoxRows(QuestionPicture(*c.record, c.number));
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Utf8(rows[i]), Utf8(TrimRight(c.box[i]))) << c.name << ", box row " << i + 1;
    }
  }
}

// The background every cell must have on a question screen drawn over a
// fresh screen.
int ExpectedBackground(int x, int y) {
  if (x == 80) return 0;                                     // untouched
  if (x >= 76) return 1;                                     // blue band of the frame
  if (x >= 2 && x <= 73 && y >= 2 && y <= 5) return 5;       // question box
  if (x >= 25 && x <= 55 && y >= 21 && y <= 22) return 7;    // answer box
  if (x >= 3 && x <= 72 && y >= 7 && y <= 23) return 2;      // options box
  if ((x == 73 && y >= 8 && y <= 23) || (y == 24 && x >= 5 && x <= 73)) return 0;  // shadow edge
  return 3;                                                  // cyan screen
}

// The text colour of a written (non-blank) cell.
int ExpectedForeground(int x, int y, const QuestionColours& colours) {
  if (y >= 2 && y <= 5) return -1;  // heading and text: checked apart
  if (x >= 25 && x <= 55 && y >= 21 && y <= 22) return 13;  // the prompt
  if (y <= 8) return colours.title_and_rule;
  return colours.options;
}

void ExpectColours(const ScreenImage& image, const QuestionColours& colours, const char* what) {
  int wrong = 0;
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const std::uint8_t attr = Attr(image, x, y);
      if (((attr >> 4) & 7) != ExpectedBackground(x, y) && wrong++ < 5) {
        ADD_FAILURE() << what << ": background at column " << x << ", row " << y << " is " << (attr >> 4);
      }
      const int fg = ExpectedForeground(x, y, colours);
      if (Char(image, x, y) != ' ' && fg >= 0 && (attr & 0x0F) != fg && wrong++ < 5) {
        ADD_FAILURE() << what << ": text colour at column " << x << ", row " << y << " is " << (attr & 15);
      }
      if ((attr & 0x80) != 0 && wrong++ < 5) ADD_FAILURE() << what << ": blinking cell at " << x << "," << y;
    }
  }
  // The shadow edge is written in the colours in force: white on black.
  EXPECT_EQ(Attr(image, 73, 8), 0x0F) << what;
  EXPECT_EQ(Attr(image, 5, 24), 0x0F) << what;
  // Column 80 keeps what was there before.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Attr(image, 80, y), 0x07) << what << " row " << y;
}

TEST(QuestionScreen, BoxesAndTextColours) {
  const ScreenImage image = QuestionPicture(B01, 1);
  ExpectColours(image, kInformaticsColours, "B01");
  EXPECT_EQ(Attr(image, 23, 2), 0x5E);  // heading: yellow on magenta
  EXPECT_EQ(Attr(image, 23, 4), 0x5F);  // text: white on magenta
  EXPECT_EQ(Attr(image, 17, 7), 0x2E);  // options title: yellow on green
  EXPECT_EQ(Attr(image, 16, 8), 0x2E);  // rule
  EXPECT_EQ(Attr(image, 15, 10), 0x21);  // option 1: blue on green
  EXPECT_EQ(Attr(image, 25, 21), 0x7D);  // prompt: light magenta on light grey
  // The answer echoes in red from column 51.
  EXPECT_EQ(image.cursor_x + 1, 51);
  EXPECT_EQ(image.cursor_y + 1, 21);
}

TEST(QuestionScreen, OptionsAreEntriesAfterAnEmptyRowEach) {
  using editions::B04;
  const ScreenImage image = QuestionPicture(B04, 1);
  EXPECT_EQ(Utf8(Span(image, 7, 3, 72)), Shown(15, runner_texts::kOptionsTitle));
  EXPECT_EQ(Utf8(Span(image, 8, 3, 72)), Shown(14, runner_texts::kRule));
  // Options on box rows 4, 6-7 (two lines), 9 and 11; the rows between empty.
  const std::string expected[] = {
      "", std::string(B04.options[0].lines[0]), "", std::string(B04.options[1].lines[0]),
      std::string(B04.options[1].lines[1]), "", std::string(B04.options[2].lines[0]), "",
      std::string(B04.options[3].lines[0]), ""};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Utf8(Span(image, 9 + i, 3, 72)), Utf8(expected[i])) << "screen row " << 9 + i;
  }
  EXPECT_EQ(Utf8(Span(image, 21, 25, 55)), Shown(1, runner_texts::kAnswerPrompt));
}

TEST(Scoring, WhichTypedWordsScore) {
  // B01: the correct option is 2. After the word, one more line "9" is typed;
  // it is taken only when the first line held no answer.
  const struct {
    std::string typed;
    bool scores;
    bool answered;  // false: the line was no answer and the read went on
  } cases[] = {
      {"2", true, true},          {" 2", true, true},        {"   2   ", true, true},
      {"+2", true, true},         {"02", true, true},        {"$2", true, true},
      {"$02", true, true},        {"2abc", false, true},     {"2.", false, true},
      {"2,0", false, true},       {"abc", false, true},      {"65538", false, true},
      {"4294967298", false, true}, {"$100000002", false, true}, {"-2", false, true},
      {"0", false, true},         {"3", false, true},        {"", false, false},
      {"     ", false, false},
  };
  for (const auto& c : cases) {
    Harness h;
    TestState state;
    h.device.TypeLine(c.typed);
    h.device.TypeLine("9");
    ShowQuestionScreen(h.screen, state, B01);
    EXPECT_EQ(state.correct_answers, c.scores ? 1.0 : 0.0) << '"' << c.typed << '"';
    EXPECT_EQ(h.device.waiting(), c.answered ? 1u : 0u) << '"' << c.typed << '"';
    EXPECT_EQ(state.question_counter, 1);
  }
}

TEST(Scoring, EmptyLinesMoveTheCursorThenScrollTheAnswerBox) {
  Harness h;
  TestState state;
  TypeLines(h.device, {"", "", "2"});
  ShowQuestionScreen(h.screen, state, B01);
  const auto& waits = h.device.waits();
  ASSERT_EQ(waits.size(), 3u);
  // After one empty line the cursor waits in column 25 of row 22.
  EXPECT_EQ(waits[1].cursor_x + 1, 25);
  EXPECT_EQ(waits[1].cursor_y + 1, 22);
  EXPECT_EQ(Utf8(Span(waits[1], 21, 25, 55)), Shown(1, runner_texts::kAnswerPrompt));
  // After the second the prompt has scrolled out of the box.
  EXPECT_EQ(Span(waits[2], 21, 25, 55), "");
  EXPECT_EQ(Span(waits[2], 22, 25, 55), "");
  EXPECT_EQ(Attr(waits[2], 30, 22), 0x74);  // the new row in the colours of the answer
  EXPECT_EQ(state.correct_answers, 1.0);
}

TEST(Scoring, TheAnswerEchoesInRedAndWrapsAfterFiveCharacters) {
  Harness h;
  TestState state;
  h.device.Type("000002");
  h.device.Type("\r");
  ShowQuestionScreen(h.screen, state, B01);
  const ScreenImage& typed = h.device.waits().at(1);  // before the Enter
  EXPECT_EQ(Span(typed, 21, 25, 55), std::string(runner_texts::kAnswerPrompt) + "00000");
  EXPECT_EQ(Span(typed, 22, 25, 55), "2");
  EXPECT_EQ(Attr(typed, 51, 21), 0x74);
  EXPECT_EQ(Attr(typed, 25, 22), 0x74);
  // Enter's line end on the box's last row scrolls it.
  EXPECT_EQ(Span(h.image(), 21, 25, 55), "2");
  EXPECT_EQ(state.correct_answers, 1.0);
  // The screen leaves the answer box as the window, light grey with red text.
  EXPECT_EQ(h.screen.attribute(), 0x74);
}

TEST(Scoring, SeveralWordsOnOneLineAnswerConsecutiveQuestions) {
  const struct {
    std::string line;
    double first, second;
  } cases[] = {{"2 3", 1, 1}, {"2 abc", 1, 0}, {"abc 3", 0, 1}, {"1 2", 0, 0}};
  using editions::B02;  // correct option 3
  for (const auto& c : cases) {
    Harness h;
    TestState a, b;
    h.device.TypeLine(c.line);
    ShowQuestionScreen(h.screen, a, B01);
    ShowQuestionScreen(h.screen, b, B02);
    EXPECT_EQ(a.correct_answers, c.first) << c.line;
    EXPECT_EQ(b.correct_answers, c.second) << c.line;
    // The second screen did not wait for a line of its own.
    EXPECT_EQ(h.device.waits().size(), 1u) << c.line;
  }
}

}  // namespace
}  // namespace urok::testing
