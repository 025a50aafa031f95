// The terminal's size against the 80x25 screen.
#pragma once

#include <string>

#include "devices/terminal/terminal_charset.h"

namespace urok {

struct TerminalSize {
  int columns = 0;  // 0: unknown (a serial line, a terminal that never says)
  int rows = 0;
};

// True when the terminal is known to be smaller than 80x25. An unknown size is
// taken as large enough: there is nothing to wait for.
bool TooSmall(TerminalSize size);

// Asks the terminal to grow to at least 80x25 (XTWINOPS "resize"), keeping a
// dimension that is already larger.
std::string GrowRequest(TerminalSize size);

// The notice shown instead of the screen while the terminal is too small, in
// Ukrainian and English, cleared screen first, in the terminal's charset.
std::string TooSmallNotice(const Charset& charset, TerminalSize size);

}  // namespace urok
