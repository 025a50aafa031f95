// A small model of a VT-style terminal, for the tests: it understands the
// sequences the terminal display sends (cursor moves, erases, REP, SGR
// colours and blink, UTF-8 text, autowrap with its pending wrap) and keeps
// the screen they make. It fails loudly on anything else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/cp866.h"

namespace urok::testing {

// Feed is the one way in that changes anything: text goes to Print and escape sequences to Escape,
// and both work on the same cursor, pen colours and pending-wrap flag. An error does not stop the
// model; it goes on with the next bytes. error_ keeps the latest message and is not cleared, so a
// test reads it after feeding. Nothing unfinished is carried between calls, so each Feed needs
// whole characters and sequences.
class VtModel {
 public:
  struct Cell {
    char32_t ch = ' ';
    int fg = -1, bg = -1;  // SGR codes; -1: the terminal's default
    bool blink = false;
    // Compares all four fields, so a test must first even out those that do not show, such as a
    // blank's foreground.
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  VtModel(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        x_ = 0, wrap_ = false, ++i;
      } else if (b == '\n') {
        // A line feed keeps the column. The model has no scrolling, so on the last row the cursor
        // stays put and the error is set.
        if (y_ + 1 >= rows_) error_ = "line feed on the last row scrolls";
        else ++y_;
        wrap_ = false, ++i;
      } else if (b == '\b') {
        if (x_ > 0) --x_;
        wrap_ = false, ++i;
      } else if (b < 0x20 || b == 0x7F) {
        error_ = "control byte " + std::to_string(b);
        ++i;
      } else {
        // No branch below moves i, so the loop relies on the decoder to step past the bytes it
        // read.
        const auto cp = cp866::DecodeUtf8(bytes, i);
        if (!cp) error_ = "bad UTF-8";
        else Print(*cp);
      }
    }
  }

  const Cell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }
  bool pending_wrap() const { return wrap_; }
  const std::string& error() const { return error_; }

 private:
  Cell& cell(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }

  void Print(char32_t cp) {
    // The wrap is put off until another character comes. With 80 columns, a character at x 79
    // leaves the cursor there with wrap_ set, and the next one lands at x 0 a row lower. So the
    // bottom right cell can be filled without an error.
    if (wrap_) {
      x_ = 0, wrap_ = false;
      if (y_ + 1 >= rows_) error_ = "autowrap on the last row scrolls";
      else ++y_;
    }
    cell(x_, y_) = Cell{cp, fg_, bg_, blink_};
    last_ = cp;
    if (x_ + 1 >= columns_) wrap_ = true;
    else ++x_;
  }

  std::size_t Escape(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      error_ = "escape without '['";
      return i + 1;
    }
    i += 2;
    bool question = false;
    if (i < s.size() && s[i] == '?') question = true, ++i;
    // Starts with one zero so that missing numbers have a place: "5;10" gives {5, 10}, ";7" gives
    // {0, 7} and no digits give {0}. p then turns a zero or absent number into the fallback, so a
    // bare H goes to the top left cell.
    std::vector<int> params{0};
    bool any = false;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      if (s[i] == ';') params.push_back(0);
      else params.back() = params.back() * 10 + (s[i] - '0'), any = true;
      ++i;
    }
    if (i >= s.size()) {
      error_ = "cut sequence";
      return i;
    }
    const char final = s[i++];
    const auto p = [&](std::size_t k, int fallback) {
      return k < params.size() && params[k] != 0 ? params[k] : fallback;
    };
    const auto clampx = [&](int v) { return std::max(0, std::min(columns_ - 1, v)); };
    const auto clampy = [&](int v) { return std::max(0, std::min(rows_ - 1, v)); };
    if (question) {
      if (final != 'h' && final != 'l') error_ = "private mode";
      return i;
    }
    switch (final) {
      case 'H': y_ = clampy(p(0, 1) - 1), x_ = clampx(p(1, 1) - 1); break;
      case 'A': y_ = clampy(y_ - p(0, 1)); break;
      case 'B': y_ = clampy(y_ + p(0, 1)); break;
      case 'C': x_ = clampx(x_ + p(0, 1)); break;
      case 'D': x_ = clampx(x_ - p(0, 1)); break;
      case 'G': x_ = clampx(p(0, 1) - 1); break;
      case 'X':
        // Erased cells take the current background but the default foreground and no blink. The
        // cursor stays, and the count is cut at the end of the row.
        for (int k = 0; k < p(0, 1) && x_ + k < columns_; ++k) cell(x_ + k, y_) = Cell{' ', -1, bg_, false};
        break;
      case 'b':
        // Repeats go through Print, so they wrap like typed text. Returning here keeps a pending
        // wrap left by the last one, which the reset after the switch would drop.
        for (int k = p(0, 1); k > 0; --k) Print(last_);
        return i;
      case 'J':
        if (p(0, 0) != 2) error_ = "only 2J";
        for (auto& c : cells_) c = Cell{' ', -1, bg_, false};
        break;
      case 'r': y_ = 0, x_ = 0; break;
      case 'm':
        if (!any) params = {0};
        // Codes apply from left to right, so "0;31" clears the colours and blink and then sets
        // foreground 31.
        for (const int code : params) {
          if (code == 0) fg_ = bg_ = -1, blink_ = false;
          else if (code == 5) blink_ = true;
          else if (code == 25) blink_ = false;
          else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) fg_ = code;
          else if (code >= 40 && code <= 47) bg_ = code;
          else error_ = "SGR " + std::to_string(code);
        }
        break;
      default: error_ = std::string("unknown final ") + final; break;
    }
    wrap_ = false;
    return i;
  }

  int columns_, rows_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0;
  bool wrap_ = false;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  // The character REP repeats; cursor moves and erases leave it as it is.
  char32_t last_ = ' ';
  std::string error_;
};

}  // namespace urok::testing
