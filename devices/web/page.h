// The page the programs run in, as the C++ side sees it: one canvas that shows
// either the text screen (720x400) or the graphics frame (640x480), the keys
// the page has queued, the clock, and the text mirror for screen readers.
// The text device and the graphics display share it, as a desktop shares its
// terminal and window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/vga_text/text_pixels.h"
#include "graphics/frame.h"
#include "screen/text_device.h"

namespace urok::web {

class Page {
 public:
  static Page& Get();

  // Milliseconds since the page started.
  std::int64_t NowMs() const;

  // The text screen: drawn at once unless the graphics frame is on top;
  // nothing is drawn when it did not change. The blink and the cursor are the
  // page's own animation (two layers over the canvas), so neither a blink nor
  // a cursor edge draws anything here.
  void ShowText(const ScreenImage& image);
  // The graphics frame goes on top (the canvas becomes 640x480).
  void ShowGraphics(const IndexedFrame& frame);
  // Graphics has ended: the text screen shows again.
  void EndGraphics();
  // The program has ended with this text screen: it stays, blinking where it
  // blinks, without the cursor.
  void EndText(const ScreenImage& image);

  // Whether the text screen shows the cursor: it does while the program waits
  // for a key, not during a pause.
  void SetCursorWanted(bool wanted);

  // Waits until the page has a key queued, or `timeout_ms` passes (-1: no
  // limit), letting the browser run meanwhile.
  void WaitForKey(std::int64_t timeout_ms);
  // Takes the next queued key as the bytes a terminal sends for it: all of
  // them, or for a long key (a paste) the next piece, `ends` telling whether
  // the key's bytes end with it. False when no key is queued.
  bool TakeKey(std::string& bytes, bool& ends);

 private:
  Page() = default;
  void PaintText();
  void SendCursor();

  ScreenImage text_{};
  bool text_shown_ = false;  // the canvas shows text_ in text_phase_
  bool cursor_wanted_ = false;
  bool cursor_shown_ = false;  // the page shows the cursor
  bool graphics_on_top_ = false;
  TextPixels pixels_{};
  std::vector<std::uint32_t> rgba_;
  std::vector<std::uint32_t> blink_;  // the blink layer
  std::string mirror_;
  std::vector<std::uint8_t> last_frame_;
};

// True when a cell of the screen blinks (attribute bit 7).
bool HasBlinkingCell(const ScreenImage& image);

}  // namespace urok::web
