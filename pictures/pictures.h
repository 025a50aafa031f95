// The two illustration programs: the computer set picture and the circles.
#pragma once

#include "graphics/graph.h"

namespace urok {

// Starts graphics and draws the computer set, or writes "dxdx" and a line end
// to standard output when graphics cannot start. Returns at once either way;
// the picture stays on the display after the program ends. A window that went
// away while the picture was drawn is reported on standard error and ends the
// program with exit code 1.
void RunPcPicture(Graph& graph);

// Starts graphics without checking the result, draws the circles and waits
// for Enter: a line on `line_fd` (standard input) or CR / LF typed in the
// display (graph.InputFd()). Without graphics the first Circle ends the
// program with the service's error. A window that goes away by itself during
// the wait (its viewer died; the user closing it is Ctrl-C) leaves nothing to
// wait for: it is reported on standard error and the program ends with exit
// code 1, as without graphics.
void RunRings(Graph& graph, int line_fd);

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
