/*
 * Encodes text as a QR symbol with libqrencode and draws it, margin included, by packing two
 * module rows into each line of block characters, since a terminal cell is about twice as tall as
 * it is wide.
 */
#include "lab/server/qr.h"

#include <qrencode.h>

#include <memory>

namespace urok::lab {

std::string TerminalQr(std::string_view text, bool colour) {
  const std::string data(text);
  QRcode* code = QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_L);
  if (code == nullptr) return {};
  const std::unique_ptr<QRcode, void (*)(QRcode*)> owner(code, QRcode_free);
  const int width = code->width;
  constexpr int kQuiet = 2;
  const int side = width + 2 * kQuiet;
  // Light (true) outside the symbol and where a module is light.
  auto light = [&](int row, int col) {
    const int r = row - kQuiet;
    const int c = col - kQuiet;
    if (r < 0 || c < 0 || r >= width || c >= width) return true;
    return (code->data[r * width + c] & 1) == 0;
  };
  std::string out;
  for (int row = 0; row < side; row += 2) {
    if (colour) out += "\x1b[97;40m";
    for (int col = 0; col < side; ++col) {
      const bool top = light(row, col);
      const bool bottom = row + 1 < side ? light(row + 1, col) : false;
      if (top && bottom) {
        out += "\u2588";
      } else if (top) {
        out += "\u2580";
      } else if (bottom) {
        out += "\u2584";
      } else {
        out += ' ';
      }
    }
    if (colour) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace urok::lab
