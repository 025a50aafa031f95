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

  // The text screen in this blink and cursor phase. Drawn at once unless the
  // graphics frame is on top; nothing is drawn when neither changed.
  void ShowText(const ScreenImage& image, TextPhase phase);
  // The graphics frame goes on top (the canvas becomes 640x480).
  void ShowGraphics(const IndexedFrame& frame);
  // Graphics has ended: the text screen shows again.
  void EndGraphics();
  // The program has ended with this text screen: it stays, and the page keeps
  // it blinking (Animate) when it has blinking cells.
  void EndText(const ScreenImage& image);

  // Whether the text screen shows the cursor while the program waits: it
  // does while the program waits for a key, not during a pause.
  void SetCursorWanted(bool wanted) { cursor_wanted_ = wanted; }
  // Draws the text screen in the blink and cursor phase of `ms` and returns
  // the milliseconds to the next change of phase, or -1 when nothing on the
  // screen changes with time. The page's own timer calls it (urok_animate)
  // while the program is suspended and after it has ended, so a blink or a
  // cursor edge costs a redraw of a few cells and never resumes the program.
  double Animate(std::int64_t ms);
  // Steady: blinking cells show their text all the time and the cursor, while
  // wanted, stays drawn, for a pupil who asks for no motion and while the
  // screen has no keyboard focus. The text screen is redrawn at once.
  void SetSteady(bool steady);

  // Waits until the page has a key queued, or `timeout_ms` passes (-1: no
  // limit), letting the browser run meanwhile; the page keeps the blink and
  // the cursor going by itself.
  void WaitForKey(std::int64_t timeout_ms);
  // Takes the next queued key as the bytes a terminal sends for it: all of
  // them, or for a long key (a paste) the next piece, `ends` telling whether
  // the key's bytes end with it. False when no key is queued.
  bool TakeKey(std::string& bytes, bool& ends);

 private:
  Page() = default;
  void PaintText();
  // Milliseconds from `now` to the next change of the text screen's phase;
  // -1 when it has none (no blinking cell, no cursor, or graphics on top).
  double NextPhaseChange(std::int64_t now) const;

  ScreenImage text_{};
  TextPhase text_phase_{};
  bool text_shown_ = false;  // the canvas shows text_ in text_phase_
  bool text_blinks_ = false;
  bool cursor_wanted_ = false;
  bool graphics_on_top_ = false;
  bool steady_ = false;
  TextPixels pixels_{};
  std::vector<std::uint32_t> rgba_;
  std::string mirror_;
  std::vector<std::uint8_t> last_frame_;
};

// True when a cell of the screen blinks (attribute bit 7).
bool HasBlinkingCell(const ScreenImage& image);

}  // namespace urok::web
