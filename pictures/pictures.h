// The two illustration programs: the computer set picture and the circles.
#pragma once

#include "graphics/graph.h"
#include "runtime/graphics_program.h"

namespace urok {

// Starts graphics and draws the computer set, or writes "dxdx" and a line end
// to standard output when graphics cannot start. Returns at once either way;
// the picture stays on the display after the program ends. A window that went
// away while the picture was drawn is reported on standard error and ends the
// program with exit code 1.
void RunPcPicture(Graph& graph);

// Starts graphics without checking the result, draws the circles and waits
// for Enter: a line on standard input or CR / LF typed in the display.
// Without graphics the first Circle ends the program with the service's error. A window that goes away by itself during
// the wait (its viewer died; the user closing it is Ctrl-C) leaves nothing to
// wait for: it is reported on standard error and the program ends with exit
// code 1, as without graphics.
void RunRings(GraphicsRun& run);

}  // namespace urok
