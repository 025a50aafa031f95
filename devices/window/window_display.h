// The graphics window: a desktop window that shows the frame and takes keys.
//
// The window lives in a small viewer process, urok-view, found next to the
// running program. The program itself never loads a windowing library: it
// hands frames to the viewer through shared memory and reads the viewer's keys
// from a pipe. See protocol.h for what the two share.
#pragma once

#include <memory>
#include <string>

#include "graphics/display.h"

namespace urok {

struct WindowOptions {
  // The window title; empty: the name of the running program.
  std::string title;
  // The viewer program; empty: urok-view in the running program's directory.
  std::string viewer;
  // How long to wait for the viewer to report its window open.
  int start_timeout_ms = 2000;
};

// Opens the window, or returns nullptr when no display can be opened: neither
// DISPLAY nor WAYLAND_DISPLAY is set (decided at once), the viewer is missing,
// or it reports that it could not open its window (decided within
// start_timeout_ms). When why_not is given, it receives the reason.
//
// The display returned:
// - Present copies the frame to shared memory and nudges the viewer; it never
//   waits for the viewer, and a frame the viewer has not drawn yet is replaced
//   by the next one.
// - InputFd is the non-blocking read end of the key pipe: poll it for
//   readability. It reaches end of file when the window is gone. Closing the
//   window while the program runs sends 0x03, as Ctrl-C would.
// - Close removes the window before it returns.
// - Leave returns at once; the window stays with the last picture until the
//   user closes it or presses a key. It does not depend on the program's
//   process, terminal or standard streams.
// - Destroying the display without Close or Leave closes the window.
std::unique_ptr<GraphicsDisplay> OpenWindowDisplay(const WindowOptions& options,
                                                   std::string* why_not = nullptr);
std::unique_ptr<GraphicsDisplay> OpenWindowDisplay();

}  // namespace urok
