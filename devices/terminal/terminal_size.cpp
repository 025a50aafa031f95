/*
 * Compares the terminal's size with the screen's and builds the resize request and the notice as
 * strings, leaving the sending to the caller.
 */
#include "devices/terminal/terminal_size.h"

#include <algorithm>

#include "screen/text_device.h"

namespace urok {

bool TooSmall(TerminalSize size) {
  if (size.columns <= 0 || size.rows <= 0) return false;
  return size.columns < ScreenImage::kColumns || size.rows < ScreenImage::kRows;
}

std::string GrowRequest(TerminalSize size) {
  // Rows go first in the sequence: 80 columns by 24 rows gives "8;25;80".
  const int rows = std::max(size.rows, ScreenImage::kRows);
  const int columns = std::max(size.columns, ScreenImage::kColumns);
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::string TooSmallNotice(const Charset& charset, TerminalSize size) {
  const std::string now = std::to_string(size.columns) + "×" + std::to_string(size.rows);
  std::string text = "Збільшіть вікно терміналу до 80×25\r\n";
  text += "Please enlarge the terminal to 80×25\r\n";
  text += "(зараз / now " + now + ")";
  // Colours are reset before the erase because many terminals clear with the current background.
  return "\x1b[0m\x1b[H\x1b[2J" + charset.FromUtf8(text);
}

}  // namespace urok
