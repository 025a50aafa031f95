#include "devices/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

// Implemented by the page (page_imports.js).
extern "C" {
void urok_js_paint(const void* rgba, int width, int height);
// The text screen's blinking cells' foreground (transparent elsewhere), which
// the page shows and hides at the blink rate by itself; null: none blinks.
void urok_js_blink_layer(const void* rgba, int width, int height);
// The cursor underline in the cell at column, row in the colour rgba (a
// little-endian RGBA word), blinking in the page by itself; shown 0: none.
void urok_js_cursor(int column, int row, unsigned rgba, int shown);
void urok_js_mirror(const char* utf8_text);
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

}  // namespace

bool HasBlinkingCell(const ScreenImage& image) {
  return std::any_of(image.cells.begin(), image.cells.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
}

Page& Page::Get() {
  static Page page;
  return page;
}

std::int64_t Page::NowMs() const { return static_cast<std::int64_t>(emscripten_get_now()); }

void Page::ShowText(const ScreenImage& image) {
  const bool text_changed = !text_shown_ || image.cells != text_.cells;
  const bool cursor_moved = image.cursor_x != text_.cursor_x || image.cursor_y != text_.cursor_y;
  text_ = image;
  if (text_changed) {
    std::string text = ScreenText(image);
    if (text != mirror_) {
      mirror_ = std::move(text);
      urok_js_mirror(mirror_.c_str());
    }
  }
  if (graphics_on_top_) return;
  if (text_changed) {
    PaintText();
  } else if (cursor_moved || cursor_shown_ != cursor_wanted_) {
    SendCursor();
  }
}

void Page::SetCursorWanted(bool wanted) {
  cursor_wanted_ = wanted;
  if (text_shown_ && !graphics_on_top_ && cursor_shown_ != cursor_wanted_) SendCursor();
}

void Page::SendCursor() {
  cursor_shown_ = cursor_wanted_;
  const int x = std::clamp(text_.cursor_x, 0, ScreenImage::kColumns - 1);
  const int y = std::clamp(text_.cursor_y, 0, ScreenImage::kRows - 1);
  urok_js_cursor(x, y, RgbaPalette()[text_.at(x, y).attr & 15], cursor_wanted_ ? 1 : 0);
}

// The canvas gets the screen with its blinking cells in their off phase and
// no cursor; the blinking cells' foreground goes to the page's blink layer and
// the cursor to its cursor mark. The page animates both itself, so a screen
// waiting for a key is never drawn again until it changes.
void Page::PaintText() {
  const auto& palette = RgbaPalette();
  const bool blinks = HasBlinkingCell(text_);
  rgba_.resize(pixels_.pixels.size());
  if (blinks) {
    RenderText(text_, TextPhase{true, false}, pixels_);
    blink_.resize(pixels_.pixels.size());
    for (std::size_t i = 0; i < pixels_.pixels.size(); ++i) blink_[i] = palette[pixels_.pixels[i] & 15];
  }
  RenderText(text_, TextPhase{!blinks, false}, pixels_);
  for (std::size_t i = 0; i < pixels_.pixels.size(); ++i) rgba_[i] = palette[pixels_.pixels[i] & 15];
  urok_js_paint(rgba_.data(), TextPixels::kWidth, TextPixels::kHeight);
  if (blinks) {
    // Only what the on phase adds: the rest of the layer is transparent.
    for (std::size_t i = 0; i < blink_.size(); ++i) {
      if (blink_[i] == rgba_[i]) blink_[i] = 0;
    }
    urok_js_blink_layer(blink_.data(), TextPixels::kWidth, TextPixels::kHeight);
  } else {
    urok_js_blink_layer(nullptr, TextPixels::kWidth, TextPixels::kHeight);
  }
  text_shown_ = true;
  SendCursor();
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
  // A picture has no blinking cells nor cursor; the page clears both layers
  // when the canvas changes size.
  urok_js_paint(rgba_.data(), IndexedFrame::kWidth, IndexedFrame::kHeight);
}

void Page::EndGraphics() {
  if (!graphics_on_top_) return;
  graphics_on_top_ = false;
  last_frame_.clear();
  PaintText();
}

void Page::EndText(const ScreenImage& image) {
  SetCursorWanted(false);
  ShowText(image);
}

void Page::WaitForKey(std::int64_t timeout_ms) { urok_js_wait(static_cast<double>(timeout_ms)); }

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
