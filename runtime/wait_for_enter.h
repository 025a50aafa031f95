// The wait for Enter of a graphics program, on standard input and in the
// graphics display at once.
#pragma once

namespace urok {

enum class WaitEnd {
  kEnter,        // a line end
  kNothingLeft,  // standard input ended (or was closed) and there is no display
  kDisplayGone,  // the display's key descriptor ended
};

// Waits until `line_fd` delivers a line end, or `key_fd` a CR or LF or its
// end (the display went away). When `line_fd` ends, is closed or invalid, it
// stops being watched, and with nothing left to watch the wait is over.
// Ctrl-C typed on `key_fd`, or SIGINT (the terminal's Ctrl-C) during the
// wait, ends the program with exit code 255. Either descriptor may be -1.
WaitEnd WaitForEnter(int line_fd, int key_fd);

}  // namespace urok
