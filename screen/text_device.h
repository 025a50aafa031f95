// What the text screen service needs from a display: a place to show the 80x25
// cells, a clock, and the keys typed. Terminal, dump and the in-process test
// harness each implement it; the service never knows which one it has.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace urok {

struct Cell {
  std::uint8_t ch = ' ';
  // The PC attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenImage {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  std::array<Cell, kColumns * kRows> cells{};
  int cursor_x = 0;  // 0-based, absolute
  int cursor_y = 0;

  Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y * kColumns + x)]; }
  const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y * kColumns + x)]; }
};

// The screen as 25 lines of UTF-8 text, trailing blanks trimmed, each ended by
// a line feed.
std::string ScreenText(const ScreenImage& image);

// The characters of one row (1-based), as code page 866 bytes, untrimmed.
std::string RowBytes(const ScreenImage& image, int row);

// One row (1-based) as UTF-8 text, trailing blanks trimmed.
std::string RowText(const ScreenImage& image, int row);

class TextDevice {
 public:
  static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

  virtual ~TextDevice() = default;
  // Shows the screen as it is now.
  virtual void Present(const ScreenImage& image) = 0;
  // Milliseconds on the device's clock.
  virtual std::int64_t NowMs() = 0;
  // Waits until at least one key has been typed, another source of keys the
  // device reads (a graphics window's) has ended, or the clock reaches
  // `deadline_ms`, and appends the
  // keys typed (key codes of screen/keys.h).
  // A deadline in the past only collects what is already there. Returns false
  // once input has ended for good and no key will ever come; it still waits
  // until a finite deadline then, and returns at once for kForever.
  virtual bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) = 0;
  // Told before each wait for the keys of a line being typed: true while the
  // line is full, so that printable characters (0x20..0xFF) typed now are
  // ignored by the line editor. A device may then drop them unread as keys;
  // every other key must still come.
  virtual void LineFull(bool /*full*/) {}
  // True when Ctrl-Break came from outside the keyboard (SIGINT, SIGTERM...).
  virtual bool BreakRequested() { return false; }
  // The program ends and `image` is its last screen.
  virtual void Finish(const ScreenImage& /*image*/) {}
  // Not 0 once showing the screen failed for good: the errno of the failed
  // write (EIO when the system gave none).
  virtual int OutputError() const { return 0; }
};

}  // namespace urok
