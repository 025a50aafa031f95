// The bytes that draw the 80x25 screen on a VT-style terminal.
//
// The encoder remembers what the terminal shows and sends only the cells that
// changed, colour codes (SGR) only when the colours change, and the shortest
// cursor moves it knows. Each frame is one string, wrapped in synchronized
// output (DEC mode 2026) so the terminal shows it at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/terminal_charset.h"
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
  // visible and on the line below the 25 rows, so the last screen stays.
  static std::string Leave();

 private:
  struct Shown {
    std::string_view glyph;  // the bytes sent for the cell (from the charset)
    int attr = -1;           // colours as sent; -1: unknown
  };
  static constexpr int kAfterRow = ScreenImage::kColumns;  // cursor past column 80

  int Effective(std::uint8_t attr) const { return options_.color ? attr : attr & 0x80; }
  void MoveTo(std::string& out, int x, int y);
  void SetPen(std::string& out, int attr);
  void Put(std::string& out, const std::string& glyph, int attr, int x, int y);

  const Charset& charset_;
  OutputOptions options_;
  bool valid_ = false;
  std::array<Shown, ScreenImage::kColumns * ScreenImage::kRows> shown_{};
  int pen_ = -1;  // colours in force; -1: the terminal's defaults
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_known_ = false;
};

}  // namespace urok
