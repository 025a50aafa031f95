#include "devices/vga_text/text_pixels.h"

#include <cstring>

#include "devices/vga_text/font8x16.h"

namespace urok {

TextPhase PhaseAt(std::int64_t ms, bool cursor_wanted) {
  TextPhase phase;
  phase.blink_on = (ms % kBlinkPeriodMs) < kBlinkPeriodMs / 2;
  phase.cursor_on = cursor_wanted && (ms % kCursorPeriodMs) < kCursorPeriodMs / 2;
  return phase;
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
