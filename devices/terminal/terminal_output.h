// The bytes that draw the 80x25 screen on a VT-style terminal.
//
// The encoder remembers what the terminal holds and sends only the cells that
// look different: a blank whose foreground or blink changed looks the same
// and is left as it is. Colour codes (SGR) go out only when the colours
// change, and cursor moves are the shortest it knows. Each frame is one string, wrapped in synchronized
// output (DEC mode 2026) so the terminal shows it at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/terminal/terminal_charset.h"
#include "screen/text_device.h"

namespace urok {

// SGR codes of the 16 PC colours (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9..15 their bright forms).
int AnsiForeground(int pc_colour);  // 30..37, 90..97
int AnsiBackground(int pc_colour);  // 40..47; the background counts mod 8

struct OutputOptions {
  bool color = true;    // false (NO_COLOR): no colour codes; blinking still shows
  bool repeat = false;  // the terminal knows REP (CSI n b): runs of one ASCII character
};

// Control sequences the terminal display uses.
namespace vt {
inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";
inline constexpr std::string_view kReset = "\x1b[0m";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
}  // namespace vt

// Whether the terminal named by $TERM understands REP. Only the families whose
// emulators implement it are trusted; anything else gets plain characters.
bool TerminalRepeats(std::string_view term);

// How many rows from the top hold something visible: 0 for an empty screen,
// 25 when the last row does.
int RowsUsed(const ScreenImage& image);

class ScreenEncoder {
 public:
  ScreenEncoder(const Charset& charset, OutputOptions options)
      : charset_(charset), options_(options) {}

  // The next frame clears the terminal's screen and draws every cell.
  void Invalidate() { valid_ = false; }
  // Bytes that turn what the terminal shows into `image`, with the cursor at
  // the image's cursor. Empty when the terminal already shows it.
  std::string Frame(const ScreenImage& image);
  // Bytes that hand the terminal back to the shell: colours reset, cursor
  // visible and on the line after the last of `rows_used` rows, so the last
  // screen stays. Only when row 25 holds something does the cursor go below
  // the screen, which scrolls a terminal of exactly 25 rows by one.
  static std::string Leave(int rows_used = ScreenImage::kRows);

 private:
  static constexpr int kUnknown = -1;
  static constexpr int kForegroundUnknown = 0x100;
  // What one cell of the terminal holds. attr is the attribute byte as far as
  // this display uses it (Effective), or kUnknown; an erased cell holds the
  // background it was erased with, no blink, and a foreground this side
  // cannot know (kForegroundUnknown).
  struct Shown {
    std::string_view glyph;  // the bytes sent for the cell (from the charset)
    int attr = kUnknown;
  };
  static constexpr int kAfterRow = ScreenImage::kColumns;  // cursor past column 80

  int Effective(std::uint8_t attr) const { return options_.color ? attr : attr & 0x80; }
  Shown& ShownAt(int x, int y) { return shown_[static_cast<std::size_t>(y * ScreenImage::kColumns + x)]; }
  const Shown& ShownAt(int x, int y) const {
    return shown_[static_cast<std::size_t>(y * ScreenImage::kColumns + x)];
  }
  // Whether a cell holding `s` looks like `glyph` in `attr` (Effective): a
  // blank shows only its background, except under the cursor.
  bool LooksLike(const Shown& s, std::string_view glyph, int attr, bool cursor) const {
    if (s.attr == kUnknown || s.glyph != glyph) return false;
    return s.attr == attr || BlankLooksLike(s.attr, glyph, attr, cursor);
  }
  bool BlankLooksLike(int shown_attr, std::string_view glyph, int attr, bool cursor) const;
  bool Needs(const ScreenImage& image, int x, int y) const;
  // The cells from..x-1 of row y written again in the current colours, when
  // they still look as the image wants afterwards.
  std::optional<std::string> Rewrite(int from, int x, int y) const;
  void MoveTo(std::string& out, int x, int y);
  void SetPen(std::string& out, int attr);
  void Put(std::string& out, const std::string& glyph, int x, int y);

  const Charset& charset_;
  OutputOptions options_;
  bool valid_ = false;
  std::array<Shown, ScreenImage::kColumns * ScreenImage::kRows> shown_{};
  int pen_ = -1;  // colours in force; -1: the terminal's defaults
  int cursor_x_ = 0, cursor_y_ = 0;
  // While a frame is made: its image and where its cursor goes.
  const ScreenImage* image_ = nullptr;
  int target_x_ = 0, target_y_ = 0;
  bool cursor_known_ = false;
};

}  // namespace urok
