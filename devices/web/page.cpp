#include "devices/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

// Implemented by the page (page_imports.js).
extern "C" {
void urok_js_paint(const void* rgba, int width, int height);
// Repaints only the rectangle x, y, w, h of the picture.
void urok_js_paint_rect(const void* rgba, int width, int height, int x, int y, int w, int h);
void urok_js_mirror(const char* utf8_text);
// Asks the page to call urok_animate in `ms` milliseconds (-1: not at all).
void urok_js_animate(double ms);
void urok_js_wait(double timeout_ms);  // suspends the program (Asyncify)
int urok_js_take_key(char* buffer, int capacity, char* ends);
}

namespace urok::web {
namespace {

// A colour of the PC palette as one RGBA word in memory order (little-endian).
std::uint32_t Rgba(const Rgb& c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16 | 0xFF000000u;
}

const std::array<std::uint32_t, 16>& RgbaPalette() {
  static const std::array<std::uint32_t, 16> palette = [] {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = Rgba(kPcPalette[i]);
    return p;
  }();
  return palette;
}

// The milliseconds from `now` to the next change of a square wave of `period`
// ms (on for the first half).
std::int64_t ToNextChange(std::int64_t now, std::int64_t period) {
  const std::int64_t into = now % period;
  return (into < period / 2 ? period / 2 : period) - into;
}

}  // namespace

bool HasBlinkingCell(const ScreenImage& image) {
  return std::any_of(image.cells.begin(), image.cells.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
}

Page& Page::Get() {
  static Page page;
  return page;
}

std::int64_t Page::NowMs() const { return static_cast<std::int64_t>(emscripten_get_now()); }

void Page::ShowText(const ScreenImage& image, TextPhase phase) {
  if (steady_) phase = TextPhase{.blink_on = true, .cursor_on = cursor_wanted_};
  const bool blinks = HasBlinkingCell(image);
  if (!blinks) phase.blink_on = true;  // a screen without blinking cells looks the same in both phases
  const bool same = text_shown_ && image.cells == text_.cells && image.cursor_x == text_.cursor_x &&
                    image.cursor_y == text_.cursor_y && phase.blink_on == text_phase_.blink_on &&
                    phase.cursor_on == text_phase_.cursor_on;
  const bool text_changed = !text_shown_ || image.cells != text_.cells;
  // The cursor stayed where it was: only phases can differ.
  const bool cells_only = text_shown_ && image.cursor_x == text_.cursor_x && image.cursor_y == text_.cursor_y &&
                          rgba_.size() == pixels_.pixels.size();
  text_ = image;
  text_phase_ = phase;
  text_blinks_ = blinks;
  if (text_changed) {
    std::string text = ScreenText(image);
    if (text != mirror_) {
      mirror_ = std::move(text);
      urok_js_mirror(mirror_.c_str());
    }
  }
  if (graphics_on_top_) return;
  if (same) return;
  if (text_changed || !cells_only) {
    PaintText();
    return;
  }
  // Only the blink or cursor phase changed: redraw the blinking cells and the
  // cursor's cell, so that a screen waiting for a key costs next to nothing.
  const auto& palette = RgbaPalette();
  int x0 = ScreenImage::kColumns, y0 = ScreenImage::kRows, x1 = -1, y1 = -1;
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    for (int column = 0; column < ScreenImage::kColumns; ++column) {
      const bool cursor_cell = column == text_.cursor_x && row == text_.cursor_y;
      if (!cursor_cell && (text_.at(column, row).attr & 0x80) == 0) continue;
      RenderCell(text_, column, row, phase, pixels_);
      for (int py = 0; py < TextPixels::kCellHeight; ++py) {
        const std::size_t start = static_cast<std::size_t>((row * TextPixels::kCellHeight + py) * TextPixels::kWidth +
                                                           column * TextPixels::kCellWidth);
        for (std::size_t px = start; px < start + TextPixels::kCellWidth; ++px) rgba_[px] = palette[pixels_.pixels[px] & 15];
      }
      x0 = std::min(x0, column), y0 = std::min(y0, row), x1 = std::max(x1, column), y1 = std::max(y1, row);
    }
  }
  if (x1 < 0) return;
  urok_js_paint_rect(rgba_.data(), TextPixels::kWidth, TextPixels::kHeight, x0 * TextPixels::kCellWidth,
                     y0 * TextPixels::kCellHeight, (x1 - x0 + 1) * TextPixels::kCellWidth,
                     (y1 - y0 + 1) * TextPixels::kCellHeight);
}

void Page::PaintText() {
  RenderText(text_, text_phase_, pixels_);
  rgba_.resize(pixels_.pixels.size());
  const auto& palette = RgbaPalette();
  for (std::size_t i = 0; i < pixels_.pixels.size(); ++i) rgba_[i] = palette[pixels_.pixels[i] & 15];
  urok_js_paint(rgba_.data(), TextPixels::kWidth, TextPixels::kHeight);
  text_shown_ = true;
}

void Page::ShowGraphics(const IndexedFrame& frame) {
  const std::size_t size = frame.pixels.size() + 1;
  if (graphics_on_top_ && last_frame_.size() == size && last_frame_.back() == frame.background &&
      std::memcmp(last_frame_.data(), frame.pixels.data(), frame.pixels.size()) == 0) {
    return;  // the same picture is up already
  }
  last_frame_.assign(frame.pixels.begin(), frame.pixels.end());
  last_frame_.push_back(frame.background);
  graphics_on_top_ = true;
  text_shown_ = false;
  rgba_.resize(frame.pixels.size());
  auto palette = RgbaPalette();
  palette[0] = palette[frame.background & 15];
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) rgba_[i] = palette[frame.pixels[i] & 15];
  urok_js_paint(rgba_.data(), IndexedFrame::kWidth, IndexedFrame::kHeight);
}

void Page::EndGraphics() {
  if (!graphics_on_top_) return;
  graphics_on_top_ = false;
  last_frame_.clear();
  PaintText();
}

void Page::EndText(const ScreenImage& image) {
  cursor_wanted_ = false;
  const std::int64_t now = NowMs();
  ShowText(image, PhaseAt(now, false));
  urok_js_animate(NextPhaseChange(now));
}

double Page::NextPhaseChange(std::int64_t now) const {
  if (!text_shown_ || graphics_on_top_ || steady_) return -1;
  std::int64_t next = -1;
  if (text_blinks_) next = ToNextChange(now, kBlinkPeriodMs);
  if (cursor_wanted_) {
    const std::int64_t cursor = ToNextChange(now, kCursorPeriodMs);
    next = next < 0 ? cursor : std::min(next, cursor);
  }
  return static_cast<double>(next);
}

double Page::Animate(std::int64_t ms) {
  if (!text_shown_ || graphics_on_top_) return -1;
  ShowText(text_, PhaseAt(ms, cursor_wanted_));
  return NextPhaseChange(ms);
}

void Page::SetSteady(bool steady) {
  if (steady == steady_) return;
  steady_ = steady;
  if (!text_shown_ || graphics_on_top_) return;
  const std::int64_t now = NowMs();
  ShowText(text_, PhaseAt(now, cursor_wanted_));
  urok_js_animate(NextPhaseChange(now));
}

void Page::WaitForKey(std::int64_t timeout_ms) {
  urok_js_animate(NextPhaseChange(NowMs()));
  urok_js_wait(static_cast<double>(timeout_ms));
}

bool Page::TakeKey(std::string& bytes, bool& ends) {
  char buffer[64];
  char last = 1;
  const int n = urok_js_take_key(buffer, static_cast<int>(sizeof buffer), &last);
  if (n <= 0) return false;
  bytes.assign(buffer, static_cast<std::size_t>(n));
  ends = last != 0;
  return true;
}

}  // namespace urok::web

// The page's timer: draws the text screen's blink and cursor phase at `ms`
// while the program is suspended in a wait or has ended, and returns the
// milliseconds to the next change (-1: none).
extern "C" EMSCRIPTEN_KEEPALIVE double urok_animate(double ms) {
  return urok::web::Page::Get().Animate(static_cast<std::int64_t>(ms));
}

// The page's switch for motion on the text screen: 1 draws blinking cells and
// the cursor steadily, 0 lets them blink again.
extern "C" EMSCRIPTEN_KEEPALIVE void urok_set_steady_blink(int steady) { urok::web::Page::Get().SetSteady(steady != 0); }
