#include "devices/vga_text/text_pixels.h"

#include <gtest/gtest.h>

#include <set>

#include "devices/vga_text/font8x16.h"

namespace urok {
namespace {

constexpr int kW = TextPixels::kCellWidth;
constexpr int kH = TextPixels::kCellHeight;

// Whether pixel (x, y) of a cell shows the foreground, read from the font.
bool GlyphPixel(std::uint8_t ch, int x, int y) {
  return x < 8 && ((kFont8x16[ch][static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
}

// Checks every pixel of cell (column, row) against what the cell should show.
void ExpectCell(const TextPixels& px, int column, int row, std::uint8_t ch, std::uint8_t fg, std::uint8_t bg,
                bool glyph_shown, bool ninth_repeats) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool on = glyph_shown && (x < 8 ? GlyphPixel(ch, x, y) : ninth_repeats && GlyphPixel(ch, 7, y));
      ASSERT_EQ(px.at(column * kW + x, row * kH + y), on ? fg : bg)
          << "cell " << column << "," << row << " pixel " << x << "," << y;
    }
  }
}

TEST(TextPixels, IsTheScreenOfAVgaTextMode) {
  EXPECT_EQ(TextPixels::kWidth, 720);
  EXPECT_EQ(TextPixels::kHeight, 400);
}

TEST(TextPixels, EveryPrintableByteHasAGlyph) {
  for (int ch = 0x21; ch <= 0xFE; ++ch) {
    if (ch == 0x7F) continue;
    bool any = false;
    for (const auto row : kFont8x16[static_cast<std::size_t>(ch)]) any = any || row != 0;
    EXPECT_TRUE(any) << "byte " << ch;
  }
}

// Cells of a table: character, attribute, and whether the ninth column copies
// the eighth. The rest of the screen stays blank light grey on black.
TEST(TextPixels, CellsInTheirColoursWithTheNinthColumn) {
  const struct {
    std::uint8_t ch, attr;
    bool ninth_repeats;
  } cases[] = {
      {'A', 0x1E, false},   // yellow on blue
      {0xA6, 0x4F, false},  // a Cyrillic letter, white on red
      {0xC4, 0x07, true},   // horizontal line: joins the next cell
      {0xDB, 0x0A, true},   // full block
      {0xBF, 0x07, false},  // a corner outside 0xC0-0xDF keeps a blank ninth column
      {0xB3, 0x70, false},  // vertical line, black on light grey
  };
  ScreenImage image;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    image.at(static_cast<int>(i) * 2, 3) = Cell{cases[i].ch, cases[i].attr};
  }
  TextPixels px;
  RenderText(image, TextPhase{}, px);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ExpectCell(px, static_cast<int>(i) * 2, 3, cases[i].ch, cases[i].attr & 0x0F, (cases[i].attr >> 4) & 7, true,
               cases[i].ninth_repeats);
  }
  ExpectCell(px, 79, 24, ' ', 7, 0, true, false);
  ExpectCell(px, 1, 3, ' ', 7, 0, true, false);
}

TEST(TextPixels, BlinkHidesOnlyTheForegroundOfBlinkingCells) {
  ScreenImage image;
  image.at(10, 5) = Cell{'X', 0x80 | 0x10 | 0x0B};  // blinking light cyan on blue
  image.at(11, 5) = Cell{'Y', 0x1B};                // the same, steady
  TextPixels on, off;
  RenderText(image, TextPhase{true, false}, on);
  RenderText(image, TextPhase{false, false}, off);
  ExpectCell(on, 10, 5, 'X', 0x0B, 1, true, false);
  ExpectCell(off, 10, 5, 'X', 0x0B, 1, false, false);
  ExpectCell(off, 11, 5, 'Y', 0x0B, 1, true, false);
  // Nothing else differs between the phases.
  int differing = 0;
  for (std::size_t i = 0; i < on.pixels.size(); ++i) differing += on.pixels[i] != off.pixels[i];
  int glyph_pixels = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 8; ++x) glyph_pixels += GlyphPixel('X', x, y);
  EXPECT_EQ(differing, glyph_pixels);
}

TEST(TextPixels, CursorIsAnUnderlineOnRows14And15) {
  ScreenImage image;
  image.at(4, 2) = Cell{' ', 0x1E};
  image.cursor_x = 4;
  image.cursor_y = 2;
  TextPixels px;
  RenderText(image, TextPhase{true, true}, px);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      EXPECT_EQ(px.at(4 * kW + x, 2 * kH + y), y >= 14 ? 0x0E : 0x01) << x << "," << y;
    }
  }
  RenderText(image, TextPhase{true, false}, px);
  std::set<std::uint8_t> colours(px.pixels.begin() + 2 * kH * TextPixels::kWidth,
                                 px.pixels.begin() + 3 * kH * TextPixels::kWidth);
  EXPECT_EQ(colours.count(0x0E), 0u);
}

TEST(TextPixels, PhasesFollowThePcRates) {
  EXPECT_TRUE(PhaseAt(0, true).blink_on);
  EXPECT_FALSE(PhaseAt(kBlinkPeriodMs / 2, true).blink_on);
  EXPECT_TRUE(PhaseAt(kBlinkPeriodMs, true).blink_on);
  EXPECT_TRUE(PhaseAt(0, true).cursor_on);
  EXPECT_FALSE(PhaseAt(kCursorPeriodMs / 2, true).cursor_on);
  EXPECT_FALSE(PhaseAt(0, false).cursor_on);
  EXPECT_NEAR(kBlinkPeriodMs, 457, 1);
}

}  // namespace
}  // namespace urok
