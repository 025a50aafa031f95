#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include "platform/exit.h"
#include "codepage/cp866.h"
#include "testing/scripted_device.h"

namespace urok {
namespace {

using namespace urok::literals;

std::uint8_t Attr(const ScreenImage& image, int x, int y) { return image.at(x - 1, y - 1).attr; }

class TextScreenTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  TextScreen screen{device};
  const ScreenImage& image() { return screen.image(); }
};

TEST_F(TextScreenTest, WindowClearAndColours) {
  screen.Window(1, 1, 79, 25);
  screen.TextBackground(1);
  screen.ClrScr();
  screen.Window(2, 2, 73, 5);
  screen.TextBackground(13);  // counts mod 8: magenta
  screen.ClrScr();
  screen.TextColor(14 + 128);
  screen.GotoXY(22, 2);
  screen.Write("Hi");
  EXPECT_EQ(Attr(image(), 1, 1), 0x17);
  EXPECT_EQ(Attr(image(), 80, 1), 0x07);  // outside every window: untouched
  EXPECT_EQ(Attr(image(), 2, 2), 0x57);
  EXPECT_EQ(Attr(image(), 23, 3), 0xDE);  // blinking yellow on magenta
  EXPECT_EQ(RowText(image(), 3), "                      Hi");
  screen.TextColor(20);  // 16 and above blink too
  EXPECT_EQ(screen.attribute(), 0xD4);
  screen.TextBackground(2);  // blink unchanged
  EXPECT_EQ(screen.attribute(), 0xA4);
}

TEST_F(TextScreenTest, IgnoredWindowAndGotoXY) {
  screen.Window(10, 10, 20, 12);
  for (auto [x1, y1, x2, y2] : {std::array{5, 5, 4, 6}, {5, 6, 6, 5}, {0, 1, 10, 10}, {1, 1, 81, 25}, {1, 1, 80, 26}}) {
    screen.Window(x1, y1, x2, y2);
  }
  screen.GotoXY(12, 1);  // outside the 11-column window: ignored
  screen.GotoXY(2, 4);  // below the three-row window: ignored too
  screen.GotoXY(2, 3);
  screen.Write('x');
  EXPECT_EQ(RowText(image(), 12), "          x");
  EXPECT_EQ(screen.WhereX(), 3);
}

TEST_F(TextScreenTest, WrapsAtOnceAndScrollsInTheWindow) {
  screen.Window(3, 3, 7, 4);  // five columns, two rows
  screen.TextBackground(2);
  screen.ClrScr();
  screen.Write("abcde");
  EXPECT_EQ(screen.WhereX(), 1);  // the cursor moved on at once
  EXPECT_EQ(screen.WhereY(), 2);
  screen.Write("fghij");  // fills the last row: the wrap scrolls
  EXPECT_EQ(RowText(image(), 3), "  fghij");
  EXPECT_EQ(RowText(image(), 4), "");
  EXPECT_EQ(Attr(image(), 3, 4), 0x27);  // the new row in the current colours
  screen.WriteLn();
  EXPECT_EQ(RowText(image(), 3), "");
  EXPECT_EQ(RowText(image(), 2), "");  // nothing outside the window moved
}

TEST_F(TextScreenTest, WritesNumbers) {
  screen.Write(std::int64_t{36}, 0);
  screen.Write(25.0, 3, 0);
  screen.Write(100.0, 5, 2);
  screen.Write(" %");
  EXPECT_EQ(RowText(image(), 1), "36 25100.00 %");
}

TEST_F(TextScreenTest, ReadsOneWordAndLeavesTheRest) {
  device.TypeLine("  2 abc 03");
  device.TypeLine("");
  device.TypeLine("$7");
  EXPECT_EQ(screen.ReadWhole().value, 2);
  const auto word = screen.ReadWhole();
  EXPECT_FALSE(word.ok);
  EXPECT_EQ(word.value, 0);
  EXPECT_EQ(screen.ReadWhole().value, 3);
  // The empty line is skipped; the read waits for the next one.
  EXPECT_EQ(screen.ReadWhole().value, 7);
  EXPECT_EQ(device.waiting(), 0u);
}

TEST_F(TextScreenTest, LongWordsAreTakenIn32CharacterPieces) {
  device.TypeLine(std::string(32, '1') + "7");
  EXPECT_FALSE(screen.ReadWhole().ok);
  EXPECT_EQ(screen.ReadWhole().value, 7);
}

TEST_F(TextScreenTest, ReadTextReadCharAndReadLn) {
  device.TypeLine("  Ivan ");
  device.TypeLine("xy");
  device.TypeLine("z");
  EXPECT_EQ(screen.ReadText(255), "  Ivan ");
  EXPECT_EQ(screen.ReadText(255), "");  // the line end stays
  screen.ReadLn();
  EXPECT_EQ(screen.ReadChar(), 'x');
  EXPECT_EQ(screen.ReadChar(), 'y');
  EXPECT_EQ(screen.ReadChar(), '\r');
  EXPECT_EQ(screen.ReadChar(), '\n');
  screen.ReadLn();  // nothing left: waits for "z" and discards it
  EXPECT_EQ(device.waiting(), 0u);
}

TEST_F(TextScreenTest, EchoesInTheCurrentColoursAndErasesAcrossAWrap) {
  screen.Window(25, 20, 55, 22);
  screen.TextBackground(7);
  screen.ClrScr();
  screen.TextColor(13);
  screen.Write("Введiть номер вiдповiдi:  "_cp);
  screen.TextColor(4);
  // The sixth character wraps onto the next row; Backspaces go back across it.
  device.TypeLine("1234567\x7f\x7f\x7f" "9");
  EXPECT_EQ(screen.ReadText(10), "12349");
  EXPECT_EQ(RowText(image(), 20).substr(24), "Введiть номер вiдповiдi:  12349");
  EXPECT_EQ(Attr(image(), 55, 20), 0x74);
  EXPECT_EQ(RowText(image(), 21), "");
  EXPECT_EQ(Attr(image(), 26, 21), 0x74);  // erased in the current colours
  EXPECT_EQ(screen.WhereY(), 3);  // the wrap after "9", then Enter's line end
}

TEST_F(TextScreenTest, EmptyLinesScrollTheAnswerBox) {
  screen.Window(25, 21, 55, 22);
  screen.Write("prompt");
  device.TypeLine("");
  device.TypeLine("");
  device.TypeLine("4");
  EXPECT_EQ(screen.ReadWhole().value, 4);
  EXPECT_EQ(RowText(image(), 21), std::string(24, ' ') + "4");  // the prompt scrolled away
}

TEST_F(TextScreenTest, KeyPressedSeesOnlyKeysWhoseTimeHasCome) {
  device.Type("\r", 150);
  screen.Delay(100);
  EXPECT_FALSE(screen.KeyPressed());
  screen.Delay(100);
  EXPECT_TRUE(screen.KeyPressed());
  EXPECT_TRUE(screen.KeyPressed());  // it reads nothing
  screen.ReadLn();
  EXPECT_EQ(device.NowMs(), 200);
}

TEST_F(TextScreenTest, CtrlBreakWritesCaretCAndEndsWith255) {
  screen.Write("abc");
  device.Type("12");
  device.Type("\x03" "34\r");
  try {
    screen.ReadWhole();
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(RowText(device.shown(), 1), "abc12^C");
  EXPECT_EQ(device.shown().cursor_y, 1);
}

TEST_F(TextScreenTest, BreakFromOutsideDuringDelay) {
  device.RequestBreak();
  try {
    screen.Delay(5000);
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
}

TEST_F(TextScreenTest, InputThatEndsWhileWaitingEndsWith2) {
  device.TypeLine("1");
  screen.ReadWhole();
  try {
    screen.ReadWhole();
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 2);
  }
}

}  // namespace
}  // namespace urok
