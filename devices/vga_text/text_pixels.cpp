#include "devices/vga_text/text_pixels.h"

#include <algorithm>
#include <cstring>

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
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const Rgb c = kPcPalette[i];
    argb[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
  }
  auto* row = static_cast<unsigned char*>(pixels);
  const std::uint8_t* src = text.pixels.data() + static_cast<std::size_t>(y0) * TextPixels::kWidth;
  for (int y = 0; y < height; ++y, row += pitch, src += TextPixels::kWidth) {
    std::uint32_t line[TextPixels::kWidth];
    for (int x = 0; x < TextPixels::kWidth; ++x) line[x] = argb[src[x] & 15];
    std::memcpy(row, line, sizeof line);
  }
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
  for (int y = 0; y < TextPixels::kCellHeight; ++y, p += TextPixels::kWidth) {
    unsigned bits = show_glyph ? glyph[static_cast<std::size_t>(y)] : 0;
    if (cursor_here && y >= 14) bits = 0xFF;
    // Nine columns: the glyph's eight, then the ninth.
    unsigned row_bits = bits << 1;
    if ((line_drawing || (cursor_here && y >= 14)) && (bits & 1)) row_bits |= 1;
    for (int x = 0; x < TextPixels::kCellWidth; ++x) {
      p[x] = (row_bits >> (8 - x)) & 1 ? foreground : background;
    }
  }
}

void RenderText(const ScreenImage& image, const TextPhase& phase, TextPixels& out) {
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    for (int column = 0; column < ScreenImage::kColumns; ++column) RenderCell(image, column, row, phase, out);
  }
}

}  // namespace urok
