#include "devices/vga_text/text_pixels.h"

#include <algorithm>
#include <cstring>

#include "devices/pixels/frame_pixels.h"
#include "devices/vga_text/font8x16.h"
#include "graphics/frame.h"

namespace urok {

TextPhase PhaseAt(std::int64_t ms, bool cursor_wanted) {
  TextPhase phase;
  phase.blink_on = (ms % kBlinkPeriodMs) < kBlinkPeriodMs / 2;
  phase.cursor_on = cursor_wanted && (ms % kCursorPeriodMs) < kCursorPeriodMs / 2;
  return phase;
}

namespace {

// The first multiple of `period` or of `period` plus `half` after `ms`: the
// next on or off edge of a phase that is on for `half` of each period.
std::int64_t NextEdge(std::int64_t ms, std::int64_t period, std::int64_t half) {
  const std::int64_t start = ms - ms % period;
  return ms % period < half ? start + half : start + period;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// For each glyph row byte, the mask of its eight pixels in memory order: byte
// x is 0xFF where pixel x (bit 7 - x, the leftmost in the top bit) is set.
// Byte x of a 64-bit word is at address x on the machines this runs on (x86,
// ARM, WebAssembly).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "glyph masks are laid out for little-endian memory");
constexpr std::array<std::uint64_t, 256> GlyphMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned x = 0; x < 8; ++x) {
      if ((bits >> (7 - x)) & 1) masks[bits] |= std::uint64_t{0xFF} << (8 * x);
    }
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> kGlyphMasks = GlyphMasks();

}  // namespace

std::int64_t NextPhaseChange(std::int64_t ms, bool blinking, bool cursor_wanted) {
  std::int64_t next = -1;
  if (blinking) next = NextEdge(ms, kBlinkPeriodMs, kBlinkPeriodMs / 2);
  if (cursor_wanted) {
    const std::int64_t cursor = NextEdge(ms, kCursorPeriodMs, kCursorPeriodMs / 2);
    next = next < 0 ? cursor : std::min(next, cursor);
  }
  return next;
}

bool AnyBlinking(const ScreenImage& image) {
  for (const Cell& cell : image.cells) {
    if (cell.attr & 0x80) return true;
  }
  return false;
}

void TextPixelsToArgb(const TextPixels& text, void* pixels, std::size_t pitch) {
  TextRowsToArgb(text, 0, TextPixels::kHeight, pixels, pitch);
}

void TextRowsToArgb(const TextPixels& text, int y0, int height, void* pixels, std::size_t pitch) {
  static constexpr std::array<std::uint32_t, 16> kArgb = [] {
    std::array<std::uint32_t, 16> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = ToArgb(kPcPalette[i]);
    return argb;
  }();
  static_assert(TextPixels::kWidth % 16 == 0, "rows are converted 16 pixels at a time");
  IndicesToArgb(text.pixels.data() + static_cast<std::size_t>(y0) * TextPixels::kWidth, TextPixels::kWidth,
                TextPixels::kWidth, height, kArgb, pixels, pitch);
}

void RenderCell(const ScreenImage& image, int column, int row, const TextPhase& phase, TextPixels& out) {
  const Cell& cell = image.at(column, row);
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  const std::uint8_t foreground = cell.attr & 0x0F;
  const bool blinking = (cell.attr & 0x80) != 0;
  const bool show_glyph = !blinking || phase.blink_on;
  const bool line_drawing = cell.ch >= 0xC0 && cell.ch <= 0xDF;
  const bool cursor_here = phase.cursor_on && column == image.cursor_x && row == image.cursor_y;
  const Glyph8x16& glyph = kFont8x16[cell.ch];

  std::uint8_t* p = out.pixels.data() + static_cast<std::size_t>(row * TextPixels::kCellHeight) * TextPixels::kWidth +
                    static_cast<std::size_t>(column * TextPixels::kCellWidth);
  // The eight glyph pixels of a row at once: the background in every byte,
  // switched to the foreground in the bytes the row's mask selects.
  const std::uint64_t background_bytes = kEveryByte * background;
  const std::uint64_t difference = (kEveryByte * foreground) ^ background_bytes;
  for (int y = 0; y < TextPixels::kCellHeight; ++y, p += TextPixels::kWidth) {
    unsigned bits = show_glyph ? glyph[static_cast<std::size_t>(y)] : 0;
    const bool underline = cursor_here && y >= 14;
    if (underline) bits = 0xFF;
    const std::uint64_t eight = background_bytes ^ (difference & kGlyphMasks[bits]);
    std::memcpy(p, &eight, 8);
    // The ninth column: the background, or the eighth repeated.
    p[8] = (line_drawing || underline) && (bits & 1) ? foreground : background;
  }
}

void RenderText(const ScreenImage& image, const TextPhase& phase, TextPixels& out) {
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    for (int column = 0; column < ScreenImage::kColumns; ++column) RenderCell(image, column, row, phase, out);
  }
}

}  // namespace urok
