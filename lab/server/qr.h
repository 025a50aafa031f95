// A QR code of an address for the terminal: two rows of modules per line of
// half blocks, with the quiet zone around it.
#pragma once

#include <string>
#include <string_view>

namespace urok::lab {

// The code's lines, each ended by '\n'; dark modules are blanks and light
// ones blocks, so it reads on the usual dark terminal; `colour` frames it in
// white on black to read on any background. Empty when it cannot be made.
std::string TerminalQr(std::string_view text, bool colour);

}  // namespace urok::lab
