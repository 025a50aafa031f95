// The surname prompt and the title page: what they show, in which colours,
// what they read, and the page cleared by a key that is already waiting.
#include <gtest/gtest.h>

#include <string>

#include "editions/common.h"
#include "testrunner/screens.h"
#include "testing/harness.h"
#include "testrunner/texts.h"

namespace urok::testing {
namespace {

using namespace runner_texts;

const TitlePage kInformaticsPage{editions::kTitle2004, {}};

TEST(SurnamePrompt, KeepsTheWholeTypedLine) {
  const struct {
    std::string typed;    // as the keyboard sends it
    std::string surname;  // UTF-8 of what is kept
  } cases[] = {
      {"\r", ""},
      {"Petrenko\r", "Petrenko"},
      {"  Iванов  Iван \r", "  Iванов  Iван "},
      {"Abc\x7f" "d\r", "Abd"},
      {std::string(200, 'z') + "\r", std::string(126, 'z')},
  };
  for (const auto& c : cases) {
    Harness h;
    TestState state;
    h.device.Type(c.typed);
    h.device.TypeLine("next");
    ShowSurnamePrompt(h.screen, state);
    EXPECT_EQ(Utf8(state.surname), c.surname);
    // The whole line is taken, its end included: the next line still waits.
    EXPECT_EQ(h.device.waiting(), 1u);
    const ScreenImage& asked = h.device.waits().at(0);
    EXPECT_EQ(Row(asked, 15), Shown(15, kSurnamePrompt));
    EXPECT_EQ(asked.cursor_x + 1, 29);
  }
}

TEST(SurnamePrompt, EchoesInTheStartUpColours) {
  Harness h;
  TestState state;
  h.device.TypeLine("Ivan");
  ShowSurnamePrompt(h.screen, state);
  EXPECT_EQ(Row(h.image(), 15), Utf8(At(15, kSurnamePrompt)) + "Ivan");
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(Attr(h.image(), x, 15), 0x07);
}

TEST(TitlePage, TextsPlacesAndColours) {
  Harness h;
  h.device.TypeLine("");
  ShowTitlePage(h.screen, kInformaticsPage);
  const ScreenImage& page = h.device.waits().at(0);
  const auto& block = editions::kTitleBlock2004;
  const struct {
    int row;
    std::string text;
    std::uint8_t attr;  // of the written characters
  } rows[] = {
      {3, At(15, kInstitutionLine), 0x1E},   // yellow
      {7, At(30, kTestWord), 0x9D},          // light magenta, blinking
      {8, At(29, kTestWord), 0x94},          // red, blinking
      {12, At(15, block[0]), 0x1E},
      {13, std::string(block[1]), 0x1E},
      {14, std::string(block[2]), 0x1E},
      {22, At(4, editions::kExplanatoryLine), 0x1F},  // white
      {23, At(4, kSecondInstruction), 0x1F},
      {25, At(16, kEnterLine), 0x9C},        // light red, blinking
  };
  for (int row = 1, next = 0; row <= 25; ++row) {
    const bool written = next < 9 && rows[next].row == row;
    EXPECT_EQ(Row(page, row), written ? Utf8(TrimRight(rows[next].text)) : "") << "row " << row;
    for (int x = 1; x <= 80; ++x) {
      const std::uint8_t attr = Attr(page, x, row);
      EXPECT_EQ(attr & 0x70, 0x10) << "blue background at " << x << "," << row;
      if (written && Char(page, x, row) != ' ') {
        EXPECT_EQ(attr, rows[next].attr) << x << "," << row;
      }
    }
    if (written) ++next;
  }
  EXPECT_EQ(page.cursor_x + 1, 59);
  EXPECT_EQ(page.cursor_y + 1, 25);
  // Enter's line end on the last row scrolls the whole page up one row.
  EXPECT_EQ(Row(h.image(), 24), Shown(16, kEnterLine));
  EXPECT_EQ(Row(h.image(), 2), Shown(15, kInstitutionLine));
  EXPECT_EQ(Attr(h.image(), 1, 25), 0x9C);
}

TEST(TitlePage, AKeyWaitingAfter100MsClearsTheUpperPart) {
  const struct {
    std::int64_t typed_at;  // ms; -1: typed only when the page waits
    bool cleared;
  } cases[] = {{0, true}, {60, true}, {100, true}, {101, false}, {ScriptedDevice::kWhenAsked, false}};
  for (const auto& c : cases) {
    Harness h;
    h.device.Type("x\r", c.typed_at);
    ShowTitlePage(h.screen, kInformaticsPage);
    // After Enter's scroll: the institution line would be on row 2, the
    // instruction lines on rows 21 and 22, the Enter line with the key on 24.
    EXPECT_EQ(Span(h.image(), 2) == "", c.cleared) << c.typed_at;
    EXPECT_EQ(Span(h.image(), 11) == "", c.cleared) << c.typed_at;
    EXPECT_EQ(Row(h.image(), 21), Shown(4, editions::kExplanatoryLine)) << c.typed_at;
    EXPECT_EQ(Row(h.image(), 22), Shown(4, kSecondInstruction)) << c.typed_at;
    EXPECT_EQ(Row(h.image(), 24), Shown(16, kEnterLine) + "x") << c.typed_at;
    EXPECT_EQ(h.device.NowMs(), c.typed_at > 100 ? c.typed_at : 100) << c.typed_at;
  }
}

TEST(TitlePage, TwoEntersAtTheSurnamePromptGoStraightOn) {
  Harness h;
  TestState state;
  h.device.Type("Ivan\r\r");
  h.device.TypeLine("3");
  ShowSurnamePrompt(h.screen, state);
  ShowTitlePage(h.screen, kInformaticsPage);
  EXPECT_EQ(state.surname, "Ivan");
  EXPECT_EQ(h.device.waits().size(), 1u);  // the title page never waited
  EXPECT_EQ(Span(h.image(), 2), "");
  EXPECT_EQ(Row(h.image(), 21), Shown(4, editions::kExplanatoryLine));
  EXPECT_EQ(Row(h.image(), 24), Shown(16, kEnterLine));
  EXPECT_EQ(h.screen.ReadWhole().value, 3);
}

TEST(TitlePage, WordsTypedOnThePageDoNotReachTheFirstQuestion) {
  Harness h;
  TypeLines(h.device, {"5 2", "3"});
  ShowTitlePage(h.screen, kInformaticsPage);
  EXPECT_EQ(h.screen.ReadWhole().value, 3);
}

}  // namespace
}  // namespace urok::testing
