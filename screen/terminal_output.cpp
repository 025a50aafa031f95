#include "screen/terminal_output.h"

#include <algorithm>
#include <initializer_list>

namespace urok {
namespace {

// The PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against the ANSI one (black, red, green, yellow, blue, magenta, cyan, white).
// Brown is the ANSI yellow; PC 8..15 are the bright codes 90..97.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kColumns = ScreenImage::kColumns;
constexpr int kRows = ScreenImage::kRows;

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

const std::string& Shortest(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

}  // namespace

int AnsiForeground(int pc_colour) {
  pc_colour &= 0x0F;
  return (pc_colour < 8 ? 30 : 90) + kPcToAnsi[static_cast<std::size_t>(pc_colour & 7)];
}

int AnsiBackground(int pc_colour) { return 40 + kPcToAnsi[static_cast<std::size_t>(pc_colour & 7)]; }

bool TerminalRepeats(std::string_view term) {
  for (const std::string_view family :
       {"xterm", "tmux", "foot", "kitty", "alacritty", "wezterm", "contour", "ghostty"}) {
    if (term.substr(0, family.size()) == family) return true;
  }
  return false;
}

std::string ScreenEncoder::Leave() {
  std::string out(vt::kSyncEnd);
  out += vt::kReset;
  // Row 25 and a line feed: row 26 in a taller terminal; in a terminal of
  // exactly 25 rows the screen scrolls up one so the prompt gets its own line.
  out += "\x1b[25H\r\n";
  out += vt::kShowCursor;
  return out;
}

void ScreenEncoder::SetPen(std::string& out, int attr) {
  if (attr == pen_) return;
  std::string codes;
  const auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  const bool was_default = pen_ < 0;
  if (options_.color) {
    if (was_default || (attr & 0x0F) != (pen_ & 0x0F)) add(AnsiForeground(attr & 0x0F));
    if (was_default || (attr & 0x70) != (pen_ & 0x70)) add(AnsiBackground((attr >> 4) & 7));
  }
  const bool blink = attr & 0x80;
  const bool was_blink = !was_default && (pen_ & 0x80);
  if (blink != was_blink) add(blink ? 5 : 25);
  pen_ = attr;
  if (codes.empty()) return;
  out += "\x1b[";
  out += codes;
  out += 'm';
}

void ScreenEncoder::MoveTo(std::string& out, int x, int y) {
  if (cursor_known_ && cursor_x_ == x && cursor_y_ == y) return;
  // Absolute position, always right.
  std::string best = "\x1b[";
  if (y > 0 || x > 0) best += std::to_string(y + 1);
  if (x > 0) best += ';' + std::to_string(x + 1);
  best += 'H';
  if (cursor_known_) {
    // Along row y from column `from` to column x.
    const auto along = [&](int from) {
      if (from == x) return std::string();
      std::string move = Csi(x + 1, 'G');  // column absolute
      if (x > from) {
        move = Shortest(move, Csi(x - from, 'C'));
        // Writing the cells in between again, when they are known and in the
        // current colours, is often shorter than a move.
        std::string again;
        bool ok = true;
        for (int cx = from; cx < x && ok; ++cx) {
          const Shown& s = shown_[static_cast<std::size_t>(y * kColumns + cx)];
          ok = s.attr >= 0 && s.attr == pen_;
          again += s.glyph;
        }
        if (ok) move = Shortest(move, again);
      } else {
        move = Shortest(move, Csi(from - x, 'D'));
        if (from - x <= 4) move = Shortest(move, std::string(static_cast<std::size_t>(from - x), '\b'));
      }
      return move;
    };
    std::string vertical;
    if (y > cursor_y_) {
      // Line feeds never scroll here: the terminal has at least 25 rows.
      const int d = y - cursor_y_;
      vertical = Shortest(std::string(static_cast<std::size_t>(d), '\n'), Csi(d, 'B'));
    } else if (y < cursor_y_) {
      vertical = Csi(cursor_y_ - y, 'A');
    }
    // Past column 80 the terminal holds a pending wrap (or stands in column
    // 81 when wider): only a carriage return gets back reliably.
    if (cursor_x_ != kAfterRow) best = Shortest(best, vertical + along(cursor_x_));
    best = Shortest(best, "\r" + vertical + along(0));
  }
  out += best;
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_known_ = true;
}

void ScreenEncoder::Put(std::string& out, const std::string& glyph, int attr, int x, int y) {
  out += glyph;
  shown_[static_cast<std::size_t>(y * kColumns + x)] = Shown{glyph, attr};
  cursor_x_ = x + 1 == kColumns ? kAfterRow : x + 1;
  cursor_y_ = y;
}

std::string ScreenEncoder::Frame(const ScreenImage& image) {
  std::string body;
  if (!valid_) {
    // Colours reset, scroll margins reset, screen cleared, cursor shown.
    body = "\x1b[0m\x1b[r\x1b[H\x1b[2J\x1b[?25h";
    shown_.fill(Shown{});
    pen_ = -1;
    cursor_x_ = cursor_y_ = 0;
    cursor_known_ = true;
    valid_ = true;
  }
  const auto needs = [&](int x, int y, const std::string& glyph, int attr) {
    const Shown& s = shown_[static_cast<std::size_t>(y * kColumns + x)];
    return s.attr != attr || s.glyph != glyph;
  };
  for (int y = 0; y < kRows; ++y) {
    int x = 0;
    while (x < kColumns) {
      const Cell cell = image.at(x, y);
      const std::string& glyph = charset_.Glyph(cell.ch);
      const int attr = Effective(cell.attr);
      if (!needs(x, y, glyph, attr)) {
        ++x;
        continue;
      }
      // A run of the same cell, all of it to be drawn.
      int n = 1;
      while (x + n < kColumns && image.at(x + n, y) == cell && needs(x + n, y, glyph, attr)) ++n;
      MoveTo(body, x, y);
      SetPen(body, attr);
      const std::size_t plain = glyph.size() * static_cast<std::size_t>(n);
      // REP only for ASCII: some emulators (tmux among them) repeat nothing
      // after a multi-byte character.
      const bool repeatable = options_.repeat && n > 1 && glyph.size() == 1 &&
                              static_cast<unsigned char>(glyph[0]) < 0x80;
      const std::size_t rep = repeatable ? glyph.size() + Csi(n - 1, 'b').size() : plain;
      std::size_t erase = plain;
      if (glyph == " ") {
        // Erasing fills with the current background and leaves the cursor;
        // a move past the run follows unless the run ends the row.
        erase = Csi(n, 'X').size() + (x + n < kColumns ? Csi(n, 'C').size() : 0);
      }
      if (erase < plain && erase < rep) {
        body += Csi(n, 'X');
        for (int k = 0; k < n; ++k) shown_[static_cast<std::size_t>(y * kColumns + x + k)] = Shown{glyph, attr};
      } else if (rep < plain) {
        body += glyph;
        body += Csi(n - 1, 'b');
        for (int k = 0; k < n; ++k) shown_[static_cast<std::size_t>(y * kColumns + x + k)] = Shown{glyph, attr};
        cursor_x_ = x + n == kColumns ? kAfterRow : x + n;
      } else {
        for (int k = 0; k < n; ++k) Put(body, glyph, attr, x + k, y);
      }
      x += n;
    }
  }
  const int cx = std::clamp(image.cursor_x, 0, kColumns - 1);
  const int cy = std::clamp(image.cursor_y, 0, kRows - 1);
  if (body.empty() && cursor_known_ && cursor_x_ == cx && cursor_y_ == cy) return {};
  MoveTo(body, cx, cy);
  std::string frame;
  frame.reserve(body.size() + vt::kSyncBegin.size() + vt::kSyncEnd.size());
  frame += vt::kSyncBegin;
  frame += body;
  frame += vt::kSyncEnd;
  return frame;
}

}  // namespace urok
