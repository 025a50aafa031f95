#include "devices/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <random>

#include "codepage/cp866.h"
#include "devices/terminal/terminal_size.h"
#include "testing/vt_model.h"

namespace urok {
namespace {

using namespace urok::literals;

const Charset& Utf8() {
  static const Charset charset("UTF-8");
  return charset;
}

std::string Sync(std::string_view body) { return "\x1b[?2026h" + std::string(body) + "\x1b[?2026l"; }

// What every full repaint begins with: colours reset, margins reset, cleared,
// cursor shown.
constexpr std::string_view kClear = "\x1b[0m\x1b[r\x1b[H\x1b[2J\x1b[?25h";

void Put(ScreenImage& image, int x, int y, std::string_view cp866_text, std::uint8_t attr) {
  for (const char c : cp866_text) image.at(x++, y) = Cell{static_cast<std::uint8_t>(c), attr};
}

TEST(ColourTable, PcOrderToAnsi) {
  // PC: black blue green cyan red magenta brown grey, then the bright ones.
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(AnsiForeground(c), fg[c]) << c;
    EXPECT_EQ(AnsiBackground(c), bg[c % 8]) << c;  // backgrounds count mod 8
  }
}

TEST(ScreenEncoder, FirstFrameClearsAndDrawsEveryCell) {
  ScreenEncoder encoder(Utf8(), {});
  ScreenImage image;  // blanks, light grey on black, cursor top left
  std::string body(kClear);
  body += "\x1b[37;40m";
  for (int y = 0; y < 25; ++y) body += y == 0 ? "\x1b[80X" : "\n\x1b[80X";  // erase whole rows
  body += "\x1b[H";
  EXPECT_EQ(encoder.Frame(image), Sync(body));
  EXPECT_EQ(encoder.Frame(image), "");  // nothing changed: nothing sent
}

class Changes : public ::testing::Test {
 protected:
  Changes() { encoder.Frame(image); }
  ScreenEncoder encoder{Utf8(), {}};
  ScreenImage image;
};

TEST_F(Changes, OnlyTheChangedCellsAndTheCursor) {
  Put(image, 10, 5, "Ab", 0x07);
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[6;11HAb\x1b[H"));
  image.cursor_x = 12;
  image.cursor_y = 5;
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[6;13H"));  // the cursor alone moves
  Put(image, 12, 5, "c", 0x07);
  image.cursor_x = 13;
  EXPECT_EQ(encoder.Frame(image), Sync("c"));  // written where the cursor is
}

TEST_F(Changes, ColourCodesOnlyWhenTheyChange) {
  Put(image, 0, 0, "ab", 0x1E);    // yellow on blue
  Put(image, 2, 0, "c", 0x1F);     // white on blue: only the foreground
  Put(image, 3, 0, "d", 0x9F);     // blinking: only the blink
  Put(image, 4, 0, "e", 0x3F);     // cyan background, no blink
  Put(image, 5, 0, "f", 0x3F);
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[93;44mab\x1b[97mc\x1b[5md\x1b[46;25mef\r"));
}

TEST_F(Changes, BrownIsYellowAndDarkGreyIsBright) {
  Put(image, 0, 0, "x", 0x68);  // dark grey on brown
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[90;43mx\b"));  // back one column: a backspace
}

TEST_F(Changes, CyrillicAndBoxDrawingGoOutAsUtf8) {
  Put(image, 0, 0, "Я═"_cp, 0x07);
  EXPECT_EQ(encoder.Frame(image), Sync("Я═\r"));
}

TEST_F(Changes, ControlBytesShowTheirGlyphsNeverSteerTheTerminal) {
  Put(image, 0, 0, std::string_view("\x1b\x01\x7f", 3), 0x07);
  EXPECT_EQ(encoder.Frame(image), Sync("←☺⌂\r"));
}

TEST_F(Changes, LastColumnThenNextRowUsesCarriageReturn) {
  Put(image, 79, 3, "x", 0x07);
  Put(image, 0, 4, "y", 0x07);
  // After column 80 only a carriage return is sure to land in column 1.
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[4;80Hx\r\ny\x1b[H"));
}

// Writing a known cell again is shorter than any move over it; so is a
// carriage return to get back to column 1 of the same row.
TEST_F(Changes, RewritesAShortGapInsteadOfMoving) {
  Put(image, 0, 0, "a", 0x07);
  Put(image, 2, 0, "b", 0x07);
  EXPECT_EQ(encoder.Frame(image), Sync("a b\r"));
}

TEST_F(Changes, InvalidateRepaintsEverything) {
  encoder.Invalidate();
  const std::string frame = encoder.Frame(image);
  EXPECT_EQ(frame.find(kClear), std::string("\x1b[?2026h").size());
  EXPECT_EQ(encoder.Frame(image), "");
}

TEST_F(Changes, BlankRunsAreErasedWithTheBackground) {
  for (int x = 0; x < 80; ++x) image.at(x, 7) = Cell{' ', 0x30};
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[8H\x1b[30;46m\x1b[80X\x1b[H"));
}

// A blank shows only its background: a change of its foreground or blink is
// not sent. The terminal still holds the old colours there, and a character
// written into the cell later gets its own.
TEST_F(Changes, UnseenChangesOfBlanksAreNotSent) {
  for (int x = 10; x < 20; ++x) image.at(x, 3) = Cell{' ', 0x0E};  // yellow on black
  image.at(30, 3) = Cell{' ', 0x87};                                 // blinking
  EXPECT_EQ(encoder.Frame(image), "");
  Put(image, 12, 3, "x", 0x0E);
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[4;13H\x1b[93mx\x1b[H"));
  image.at(15, 3) = Cell{' ', 0x1E};  // the background shows
  EXPECT_EQ(encoder.Frame(image), Sync("\x1b[4;16H\x1b[44m \x1b[H"));
}

// Blanks are written in whatever colours are in force when the background
// is right. Under the cursor, though, many terminals show the cell's
// foreground: a blank held there in other colours is written again.
TEST_F(Changes, BlanksTakeTheColoursInForceExceptUnderTheCursor) {
  Put(image, 0, 2, "ab", 0x0E);
  Put(image, 5, 2, "c", 0x0E);
  // The blanks between are written again in yellow, shorter than a move.
  EXPECT_EQ(encoder.Frame(image), Sync("\n\n\x1b[93mab   c\x1b[H"));
  image.cursor_x = 3;
  image.cursor_y = 2;
  EXPECT_EQ(encoder.Frame(image), Sync("\n\nab \x1b[37m \b"));
  // An erased blank holds the terminal's own foreground: left as it is.
  image.cursor_x = 0;
  image.cursor_y = 3;
  EXPECT_EQ(encoder.Frame(image), Sync("\r\n"));
}

TEST(ScreenEncoderRepeat, RunsOfOneAsciiCharacter) {
  ScreenImage image;
  for (int x = 1; x < 79; ++x) image.at(x, 0) = Cell{'-', 0x07};
  for (int x = 1; x < 5; ++x) image.at(x, 1) = Cell{0xCD, 0x07};  // ═: never repeated
  ScreenEncoder plain(Utf8(), {.color = true, .repeat = false});
  ScreenEncoder repeat(Utf8(), {.color = true, .repeat = true});
  const ScreenImage blank;
  plain.Frame(blank);
  repeat.Frame(blank);
  EXPECT_EQ(plain.Frame(image), Sync(" " + std::string(78, '-') + "\r\n ════\x1b[H"));
  EXPECT_EQ(repeat.Frame(image), Sync(" -\x1b[77b\r\n ════\x1b[H"));
}

TEST(ScreenEncoderNoColor, OnlyBlinkIsSent) {
  ScreenEncoder encoder(Utf8(), {.color = false, .repeat = false});
  ScreenImage image;
  Put(image, 0, 0, "ab", 0x1E);
  Put(image, 2, 0, "c", 0x9E);
  Put(image, 3, 0, "d", 0x4E);
  const std::string frame = encoder.Frame(image);
  EXPECT_EQ(frame.find("\x1b[3"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[4"), std::string::npos);
  EXPECT_NE(frame.find("ab\x1b[5mc\x1b[25md"), std::string::npos) << frame;
}

TEST(ScreenEncoderLeave, ResetsAndGoesBelowTheScreen) {
  EXPECT_EQ(ScreenEncoder::Leave(), "\x1b[?2026l\x1b[0m\x1b[25H\r\n\x1b[?25h");
}

// The shell's cursor goes to the row after the last one that shows
// something, so a one-line message on an otherwise empty screen is not
// scrolled out of a 25-row terminal.
TEST(ScreenEncoderLeave, GoesToTheRowAfterTheLastOneUsed) {
  struct Case {
    const char* what;
    int row;  // 1-based row that gets the cell, 0 for none
    Cell cell;
    int rows_used;
    const char* go;
  };
  const Case cases[] = {
      {"empty screen", 0, {}, 0, "\x1b[H"},
      {"a message on row 1", 1, {'x', 0x07}, 1, "\x1b[2H"},
      {"a blank on row 3", 3, {' ', 0x07}, 0, "\x1b[H"},
      {"a blank in a colour on row 24", 24, {' ', 0x17}, 24, "\x1b[25H"},
      {"a blank drawn in a colour on row 24", 24, {' ', 0x0E}, 0, "\x1b[H"},
      {"text on row 25", 25, {'y', 0x07}, 25, "\x1b[25H\r\n"},
  };
  for (const Case& c : cases) {
    ScreenImage image;
    if (c.row > 0) image.at(5, c.row - 1) = c.cell;
    EXPECT_EQ(RowsUsed(image), c.rows_used) << c.what;
    EXPECT_EQ(ScreenEncoder::Leave(RowsUsed(image)), std::string("\x1b[?2026l\x1b[0m") + c.go + "\x1b[?25h")
        << c.what;
  }
}

TEST(TerminalRepeats, TrustedFamiliesOnly) {
  for (const char* term : {"xterm", "xterm-256color", "tmux-256color", "foot", "xterm-kitty"}) {
    EXPECT_TRUE(TerminalRepeats(term)) << term;
  }
  for (const char* term : {"", "linux", "vt100", "screen", "dumb"}) EXPECT_FALSE(TerminalRepeats(term)) << term;
}

struct SizeCase {
  int columns, rows;
  bool too_small;
  const char* grow;
};

TEST(TerminalSize, TooSmallAndTheGrowRequest) {
  const SizeCase cases[] = {
      {80, 25, false, "\x1b[8;25;80t"},  {80, 24, true, "\x1b[8;25;80t"},
      {79, 40, true, "\x1b[8;40;80t"},   {132, 20, true, "\x1b[8;25;132t"},
      {200, 60, false, "\x1b[8;60;200t"}, {0, 0, false, "\x1b[8;25;80t"},  // unknown size
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TooSmall({c.columns, c.rows}), c.too_small) << c.columns << "x" << c.rows;
    EXPECT_EQ(GrowRequest({c.columns, c.rows}), c.grow) << c.columns << "x" << c.rows;
  }
}

TEST(TerminalSize, NoticeNamesTheSizeInBothLanguages) {
  const std::string notice = TooSmallNotice(Utf8(), {80, 24});
  EXPECT_EQ(notice.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(notice.find("Збільшіть вікно терміналу до 80×25"), std::string::npos);
  EXPECT_NE(notice.find("Please enlarge the terminal to 80×25"), std::string::npos);
  EXPECT_NE(notice.find("80×24"), std::string::npos);
  const std::string koi8 = TooSmallNotice(Charset("KOI8-U"), {80, 24});
  EXPECT_NE(koi8.find("80x25"), std::string::npos);  // no × in KOI8-U
}

// Frames of random edits, fed to a model terminal: after every frame the
// model looks exactly like the image, in every cell and every colour that
// shows, with the cursor where the image has it. Exact terminal sizes and
// wider ones, with and without REP, and without colour.
TEST(ScreenEncoderModel, EveryFrameLeavesTheTerminalShowingTheImage) {
  for (const auto& [columns, rows, repeat, color] :
       {std::tuple{80, 25, false, true}, {80, 25, true, true}, {100, 30, true, true}, {80, 25, true, false}}) {
    std::mt19937 random(static_cast<unsigned>(columns + rows + repeat));
    ScreenEncoder encoder(Utf8(), {.color = color, .repeat = repeat});
    testing::VtModel terminal(columns, rows);
    ScreenImage image;
    const std::uint8_t glyphs[] = {' ', ' ', ' ', 'a', '-', 0xCD, 0xBA, 0x8F, 0xF4, 0xB0, 0x01, 0x1B};
    for (int frame = 0; frame < 400; ++frame) {
      const int edits = static_cast<int>(random() % 60);
      const std::uint8_t attr = static_cast<std::uint8_t>(random());
      for (int e = 0; e < edits; ++e) {
        // Runs of one cell, as windows, boxes and blank rows make them.
        const int x = static_cast<int>(random() % 80);
        const int y = static_cast<int>(random() % 25);
        const int length = static_cast<int>(random() % 3 == 0 ? random() % 80 : 1);
        const Cell cell{glyphs[random() % sizeof glyphs], random() % 2 ? attr : static_cast<std::uint8_t>(random())};
        for (int k = 0; k < length && x + k < 80; ++k) image.at(x + k, y) = cell;
      }
      image.cursor_x = static_cast<int>(random() % 80);
      image.cursor_y = static_cast<int>(random() % 25);
      if (random() % 50 == 0) encoder.Invalidate();
      terminal.Feed(encoder.Frame(image));
      ASSERT_EQ(terminal.error(), "") << "frame " << frame;
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
          const Cell cell = image.at(x, y);
          const testing::VtModel::Cell want{cp866::ScreenCodePoint(cell.ch), color ? AnsiForeground(cell.attr & 0x0F) : -1,
                                           color ? AnsiBackground(cell.attr >> 4) : -1, (cell.attr & 0x80) != 0};
          testing::VtModel::Cell got = terminal.at(x, y);
          // A blank shows no foreground and no blink; under the cursor it
          // shows its foreground: the image's, or the terminal's own where
          // it was erased.
          const bool cursor = x == image.cursor_x && y == image.cursor_y;
          if (got.ch == ' ' && (!cursor || got.fg == -1)) got.fg = want.fg, got.blink = want.blink;
          ASSERT_EQ(got, want) << columns << "x" << rows << (color ? "" : " no colour") << " frame " << frame
                               << " cell " << x << "," << y;
        }
      }
      ASSERT_EQ(terminal.cursor_x(), image.cursor_x) << "frame " << frame;
      ASSERT_EQ(terminal.cursor_y(), image.cursor_y) << "frame " << frame;
      ASSERT_FALSE(terminal.pending_wrap()) << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace urok
