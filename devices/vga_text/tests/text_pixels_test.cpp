#include "devices/vga_text/text_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "devices/vga_text/font8x16.h"
#include "graphics/frame.h"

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

// When a display showing the screen must wake next: at the next blink edge,
// the next cursor edge, the earlier of both, or never.
TEST(TextPixels, NextPhaseChangeIsTheNextEdgeOfWhatMoves) {
  constexpr std::int64_t b = kBlinkPeriodMs;
  constexpr std::int64_t c = kCursorPeriodMs;
  const struct {
    std::int64_t ms;
    bool blinking, cursor;
    std::int64_t next;
  } cases[] = {
      {0, false, false, -1},
      {123456, false, false, -1},
      {0, true, false, b / 2},
      {b / 2 - 1, true, false, b / 2},
      {b / 2, true, false, b},
      {b * 7 + 3, true, false, b * 7 + b / 2},
      {0, false, true, c / 2},
      {c / 2, false, true, c},
      {c * 5 + c / 2 + 1, false, true, c * 6},
      {0, true, true, c / 2},
      {b / 2 - 1, true, true, b / 2},  // 227: the blink edge comes first (228)
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ms << " blinking " << k.blinking << " cursor " << k.cursor);
    const std::int64_t next = NextPhaseChange(k.ms, k.blinking, k.cursor);
    EXPECT_EQ(next, k.next);
    if (next < 0) continue;
    // Nothing changes before it, and something changes at it.
    const TextPhase now = PhaseAt(k.ms, k.cursor);
    const TextPhase before = PhaseAt(next - 1, k.cursor);
    const TextPhase at = PhaseAt(next, k.cursor);
    EXPECT_TRUE(before.blink_on == now.blink_on && before.cursor_on == now.cursor_on);
    EXPECT_TRUE((k.blinking && at.blink_on != now.blink_on) || (k.cursor && at.cursor_on != now.cursor_on));
  }
}

TEST(TextPixels, AnyBlinkingLooksAtTheBlinkBit) {
  ScreenImage image;
  EXPECT_FALSE(AnyBlinking(image));
  image.at(79, 24) = Cell{' ', 0x8F};
  EXPECT_TRUE(AnyBlinking(image));
  image.at(79, 24) = Cell{'A', 0x7F};
  EXPECT_FALSE(AnyBlinking(image));
}

TEST(TextPixels, ArgbUsesThePcPaletteWithFullAlpha) {
  auto px = std::make_unique<TextPixels>();
  for (std::size_t i = 0; i < px->pixels.size(); ++i) px->pixels[i] = static_cast<std::uint8_t>(i % 16);
  // A pitch wider than a row: the bytes between rows are left alone.
  constexpr std::size_t kPitch = TextPixels::kWidth * 4 + 16;
  std::vector<std::uint8_t> out(kPitch * TextPixels::kHeight, 0xAB);
  TextPixelsToArgb(*px, out.data(), kPitch);
  for (int y = 0; y < TextPixels::kHeight; y += 37) {
    for (int x = 0; x < TextPixels::kWidth; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, out.data() + y * kPitch + static_cast<std::size_t>(x) * 4, 4);
      const Rgb c = kPcPalette[px->at(x, y)];
      ASSERT_EQ(word, 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b) << x << "," << y;
    }
    EXPECT_EQ(out[y * kPitch + TextPixels::kWidth * 4], 0xAB);
  }
}

// Every character in every attribute, both blink phases, with and without the
// cursor on it: each pixel as the rules say, one at a time.
TEST(TextPixels, EveryCellPixelByPixel) {
  auto px = std::make_unique<TextPixels>();
  for (const bool blink_on : {true, false}) {
    for (int attr = 0; attr < 256; ++attr) {
      ScreenImage image;
      for (int i = 0; i < ScreenImage::kColumns * ScreenImage::kRows; ++i) {
        image.cells[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(attr)};
      }
      image.cursor_x = attr % ScreenImage::kColumns;
      image.cursor_y = attr % ScreenImage::kRows;
      RenderText(image, TextPhase{blink_on, true}, *px);
      const auto fg = static_cast<std::uint8_t>(attr & 15);
      const auto bg = static_cast<std::uint8_t>((attr >> 4) & 7);
      const bool shown = blink_on || (attr & 0x80) == 0;
      for (int row = 0; row < ScreenImage::kRows; ++row) {
        for (int column = 0; column < ScreenImage::kColumns; ++column) {
          const std::uint8_t ch = image.at(column, row).ch;
          const bool cursor = column == image.cursor_x && row == image.cursor_y;
          for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
              bool on = shown && (x < 8 ? GlyphPixel(ch, x, y) : ch >= 0xC0 && ch <= 0xDF && GlyphPixel(ch, 7, y));
              if (cursor && y >= 14) on = true;
              ASSERT_EQ(px->at(column * kW + x, row * kH + y), on ? fg : bg)
                  << "attribute " << attr << " cell " << column << "," << row << " pixel " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

// A band of rows, as the window updates the blinking rows: only those rows
// are written, each pixel through the palette.
TEST(TextPixels, ArgbOfABandOfRows) {
  auto px = std::make_unique<TextPixels>();
  for (std::size_t i = 0; i < px->pixels.size(); ++i) px->pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 720) % 256);
  constexpr std::size_t kPitch = TextPixels::kWidth * 4 + 4;
  constexpr int kFrom = 37, kRows = 21;
  std::vector<std::uint8_t> out(kPitch * (kRows + 1), 0xCD);
  TextRowsToArgb(*px, kFrom, kRows, out.data(), kPitch);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < TextPixels::kWidth; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, out.data() + static_cast<std::size_t>(y) * kPitch + static_cast<std::size_t>(x) * 4, 4);
      const Rgb c = kPcPalette[px->at(x, kFrom + y) & 15];
      ASSERT_EQ(word, 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b) << x << "," << y;
    }
    EXPECT_EQ(out[static_cast<std::size_t>(y) * kPitch + TextPixels::kWidth * 4], 0xCD);
  }
  EXPECT_EQ(out[kPitch * kRows], 0xCD);  // nothing below the band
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
