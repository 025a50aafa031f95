// The 80x25 text screen drawn as a colour PC's text mode shows it: 9x16
// pixel cells, 720x400 pixels in the 16 colours of the PC palette.
//
// - The ninth pixel column of a cell is the background, except for the line
//   drawing characters 0xC0-0xDF, where it repeats the eighth, so that their
//   lines join up across cells.
// - A blinking cell (attribute bit 7) shows its foreground only in the blink
//   phase that has it on; the background never blinks (bright backgrounds do
//   not exist while blink is in use).
// - The cursor is an underline on the cell's pixel rows 14 and 15, in the
//   cell's foreground colour, when shown.
//
// The window, the picture shots and the browser page all draw with this one
// renderer, so they cannot differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/text_device.h"

namespace urok {

struct TextPixels {
  static constexpr int kCellWidth = 9;
  static constexpr int kCellHeight = 16;
  static constexpr int kWidth = ScreenImage::kColumns * kCellWidth;  // 720
  static constexpr int kHeight = ScreenImage::kRows * kCellHeight;   // 400
  std::array<std::uint8_t, kWidth * kHeight> pixels{};  // colour indices 0..15, row by row

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
};

// What changes over time on a text screen: the blink phase and the cursor.
struct TextPhase {
  bool blink_on = true;   // blinking cells show their foreground
  bool cursor_on = false; // the cursor underline is drawn
};

// At the PC's 70 Hz: 16 frames on and 16 off for blinking text (about 457 ms
// a period), twice as fast for the cursor.
inline constexpr int kBlinkPeriodMs = 32 * 1000 / 70;
inline constexpr int kCursorPeriodMs = 16 * 1000 / 70;
TextPhase PhaseAt(std::int64_t ms, bool cursor_wanted);

// The first moment after `ms` at which PhaseAt changes what a screen shows:
// the next blink edge when `blinking` (some cell blinks), the next cursor
// edge when `cursor_wanted`, the earlier of the two. -1 when nothing on the
// screen changes with time, so a display showing it can sleep until the
// screen itself changes.
std::int64_t NextPhaseChange(std::int64_t ms, bool blinking, bool cursor_wanted);

// True when some cell has the blink bit.
bool AnyBlinking(const ScreenImage& image);

// Draws the whole screen.
void RenderText(const ScreenImage& image, const TextPhase& phase, TextPixels& out);

// Draws one cell (0-based column and row); the rest of `out` is left alone.
void RenderCell(const ScreenImage& image, int column, int row, const TextPhase& phase, TextPixels& out);

// The pixels in the standard PC palette as 32-bit 0xAARRGGBB words (full
// alpha; the layout of an ARGB8888 texture), rows `pitch` bytes apart.
void TextPixelsToArgb(const TextPixels& text, void* pixels, std::size_t pitch);
// The same for the pixel rows y .. y + height - 1 only; `pixels` is where row y goes.
void TextRowsToArgb(const TextPixels& text, int y, int height, void* pixels, std::size_t pitch);

}  // namespace urok
