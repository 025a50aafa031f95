#include "devices/terminal/terminal_output.h"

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

int RowsUsed(const ScreenImage& image) {
  for (int y = kRows; y > 0; --y) {
    for (int x = 0; x < kColumns; ++x) {
      const Cell& cell = image.at(x, y - 1);
      // A blank shows nothing unless its background is coloured.
      const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
      if (!blank || (cell.attr & 0x70) != 0) return y;
    }
  }
  return 0;
}

std::string ScreenEncoder::Leave(int rows_used) {
  std::string out(vt::kSyncEnd);
  out += vt::kReset;
  if (rows_used >= kRows) {
    // Row 25 and a line feed: row 26 in a taller terminal; in a terminal of
    // exactly 25 rows the screen scrolls up one so the prompt gets its own line.
    out += "\x1b[25H\r\n";
  } else {
    // The row after the last one used: nothing the program wrote scrolls away.
    out += Csi(std::max(rows_used, 0) + 1, 'H');
  }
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

bool ScreenEncoder::BlankLooksLike(int shown_attr, std::string_view glyph, int attr, bool cursor) const {
  if (glyph != " ") return false;
  // Under the cursor a blank shows its foreground too, in terminals that
  // draw the cursor in it. An erased one holds the terminal's own
  // foreground, which such a terminal shows the cursor in as usual; one
  // written in other colours would show a colour of an earlier screen.
  if (cursor && (shown_attr & kForegroundUnknown) == 0) return false;
  // Otherwise only the background of a blank shows (nothing without colour).
  return !options_.color || ((shown_attr ^ attr) & 0x70) == 0;
}

bool ScreenEncoder::Needs(const ScreenImage& image, int x, int y) const {
  const Cell cell = image.at(x, y);
  return !LooksLike(ShownAt(x, y), charset_.Glyph(cell.ch), Effective(cell.attr), x == target_x_ && y == target_y_);
}

std::optional<std::string> ScreenEncoder::Rewrite(int from, int x, int y) const {
  if (pen_ < 0) return std::nullopt;
  std::string again;
  for (int cx = from; cx < x; ++cx) {
    const Shown& s = ShownAt(cx, y);
    if (s.attr == kUnknown) return std::nullopt;
    if (s.attr != pen_) {
      if (image_ == nullptr) return std::nullopt;
      const Cell cell = image_->at(cx, y);
      const bool cursor = cx == target_x_ && y == target_y_;
      if (!LooksLike(Shown{s.glyph, pen_}, charset_.Glyph(cell.ch), Effective(cell.attr), cursor)) {
        return std::nullopt;
      }
    }
    again += s.glyph;
  }
  return again;
}

void ScreenEncoder::MoveTo(std::string& out, int x, int y) {
  if (cursor_known_ && cursor_x_ == x && cursor_y_ == y) return;
  // Absolute position, always right.
  std::string best = "\x1b[";
  if (y > 0 || x > 0) best += std::to_string(y + 1);
  if (x > 0) best += ';' + std::to_string(x + 1);
  best += 'H';
  int rewritten_from = -1;  // the cells from here to x are written again
  if (cursor_known_) {
    std::string vertical;
    if (y > cursor_y_) {
      // Line feeds never scroll here: the terminal has at least 25 rows.
      const int d = y - cursor_y_;
      vertical = Shortest(std::string(static_cast<std::size_t>(d), '\n'), Csi(d, 'B'));
    } else if (y < cursor_y_) {
      vertical = Csi(cursor_y_ - y, 'A');
    }
    // Along row y from column `from` to column x, after `prefix`; the first
    // of the shortest wins.
    const auto along = [&](const std::string& prefix, int from) {
      const auto offer = [&](const std::string& move, int rewrite) {
        if (prefix.size() + move.size() >= best.size()) return;
        best = prefix + move;
        rewritten_from = rewrite;
      };
      if (from == x) {
        offer("", -1);
        return;
      }
      offer(Csi(x + 1, 'G'), -1);  // column absolute
      if (x > from) {
        offer(Csi(x - from, 'C'), -1);
        // Writing the cells in between again is often shorter than a move.
        if (const auto again = Rewrite(from, x, y)) offer(*again, from);
      } else {
        offer(Csi(from - x, 'D'), -1);
        if (from - x <= 4) offer(std::string(static_cast<std::size_t>(from - x), '\b'), -1);
      }
    };
    // Past column 80 the terminal holds a pending wrap (or stands in column
    // 81 when wider): only a carriage return gets back reliably.
    if (cursor_x_ != kAfterRow) along(vertical, cursor_x_);
    along("\r" + vertical, 0);
  }
  out += best;
  if (rewritten_from >= 0) {
    for (int cx = rewritten_from; cx < x; ++cx) ShownAt(cx, y).attr = pen_;
  }
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_known_ = true;
}

void ScreenEncoder::Put(std::string& out, const std::string& glyph, int x, int y) {
  out += glyph;
  ShownAt(x, y) = Shown{glyph, pen_};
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
  image_ = &image;
  target_x_ = std::clamp(image.cursor_x, 0, kColumns - 1);
  target_y_ = std::clamp(image.cursor_y, 0, kRows - 1);
  for (int y = 0; y < kRows; ++y) {
    int x = 0;
    while (x < kColumns) {
      if (!Needs(image, x, y)) {
        ++x;
        continue;
      }
      const Cell cell = image.at(x, y);
      const std::string& glyph = charset_.Glyph(cell.ch);
      const int attr = Effective(cell.attr);
      const bool blank = glyph == " ";
      // A run of the same cell, from this one to the last that must be
      // drawn. A run of blanks goes on over cells that already look right:
      // erasing or repeating them costs nothing more.
      int n = 1;
      for (int k = 1; x + k < kColumns && image.at(x + k, y) == cell; ++k) {
        const bool needed = !LooksLike(ShownAt(x + k, y), glyph, attr, x + k == target_x_ && y == target_y_);
        if (needed) n = k + 1;
        else if (!blank) break;
      }
      MoveTo(body, x, y);
      // Blanks show only their background: colours in force with the right
      // background do, and the cells then hold those colours. Not under the
      // cursor, which may show the foreground.
      const bool covers_cursor = y == target_y_ && target_x_ >= x && target_x_ < x + n;
      if (!blank || covers_cursor || pen_ < 0 || (options_.color && ((pen_ ^ attr) & 0x70) != 0)) {
        SetPen(body, attr);
      }
      const std::size_t plain = glyph.size() * static_cast<std::size_t>(n);
      // REP only for ASCII: some emulators (tmux among them) repeat nothing
      // after a multi-byte character.
      const bool repeatable = options_.repeat && n > 1 && glyph.size() == 1 &&
                              static_cast<unsigned char>(glyph[0]) < 0x80;
      const std::size_t rep = repeatable ? glyph.size() + Csi(n - 1, 'b').size() : plain;
      std::size_t erase = plain;
      if (blank) {
        // Erasing fills with the current background and leaves the cursor;
        // a move past the run follows unless the run ends the row.
        erase = Csi(n, 'X').size() + (x + n < kColumns ? Csi(n, 'C').size() : 0);
      }
      if (erase < plain && erase < rep) {
        body += Csi(n, 'X');
        // The erased cells take the background, no blink, and the
        // terminal's own foreground.
        const int erased = options_.color ? (pen_ & 0x70) | kForegroundUnknown : 0;
        for (int k = 0; k < n; ++k) ShownAt(x + k, y) = Shown{glyph, erased};
      } else if (rep < plain) {
        body += glyph;
        body += Csi(n - 1, 'b');
        for (int k = 0; k < n; ++k) ShownAt(x + k, y) = Shown{glyph, pen_};
        cursor_x_ = x + n == kColumns ? kAfterRow : x + n;
      } else {
        for (int k = 0; k < n; ++k) Put(body, glyph, x + k, y);
      }
      x += n;
    }
  }
  // The cell under the cursor: a run of blanks may have left the colours in
  // force there.
  if (Needs(image, target_x_, target_y_)) {
    const Cell cell = image.at(target_x_, target_y_);
    MoveTo(body, target_x_, target_y_);
    SetPen(body, Effective(cell.attr));
    Put(body, charset_.Glyph(cell.ch), target_x_, target_y_);
  }
  if (body.empty() && cursor_known_ && cursor_x_ == target_x_ && cursor_y_ == target_y_) {
    image_ = nullptr;
    return {};
  }
  MoveTo(body, target_x_, target_y_);
  image_ = nullptr;
  std::string frame;
  frame.reserve(body.size() + vt::kSyncBegin.size() + vt::kSyncEnd.size());
  frame += vt::kSyncBegin;
  frame += body;
  frame += vt::kSyncEnd;
  return frame;
}

}  // namespace urok
