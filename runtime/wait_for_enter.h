// The wait for Enter of a graphics program, on standard input and in the
// graphics display at once.
#pragma once

namespace urok {

class KeyPump;

enum class WaitEnd {
  kEnter,        // a line end
  kNothingLeft,  // standard input ended (or was closed) and there is no display
  kDisplayGone,  // the display's keys ended
};

// Waits until `line_fd` delivers a line end, or the keys that `keys` reads
// besides (the graphics display's) a CR or LF or their end (the display went
// away). When `line_fd` ends, is closed or invalid, it stops being watched,
// and with nothing left to watch the wait is over. Ctrl-C typed in the
// display, or SIGINT (the terminal's Ctrl-C) during the wait, ends the
// program with exit code 255. `keys` may be nullptr (standard input alone),
// `line_fd` -1.
WaitEnd WaitForEnter(KeyPump* keys, int line_fd);

}  // namespace urok
