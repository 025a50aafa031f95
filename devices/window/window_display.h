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
#include "screen/text_device.h"

namespace urok {

// The picture a window starts with, which sets its first size: 720x400 for
// text, 640x480 for graphics (each scaled by a whole factor).
enum class WindowStart { kGraphics, kText };

struct WindowOptions {
  // The window title; empty: the name of the running program.
  std::string title;
  // The viewer program; empty: urok-view in the running program's directory.
  std::string viewer;
  // How long to wait for the viewer to report its window open.
  int start_timeout_ms = 2000;
  WindowStart start = WindowStart::kGraphics;
  // Open the window full screen (UROK_FULLSCREEN=1).
  bool fullscreen = false;
};

// One viewer window of a program run. A run whose text screen is in a window
// shows its graphics in that same window: the text display and the graphics
// display are two faces of one session, and the window switches between a
// 720x400 text picture and a 640x480 graphics picture as a monitor switches
// video modes.
class WindowSession {
 public:
  // Opens the window (see OpenWindowDisplay for when that fails).
  static std::shared_ptr<WindowSession> Open(const WindowOptions& options, std::string* why_not = nullptr);

  virtual ~WindowSession() = default;
  // Shows the text screen, unless graphics is on (then it is kept and shown
  // when graphics ends). `cursor_wanted`: the program waits for a key, so the
  // window blinks the cursor.
  virtual void ShowText(const ScreenImage& image, bool cursor_wanted) = 0;
  // The graphics face of the session, for a run whose text screen is in the
  // window. Present switches the window to graphics; Close switches it back
  // to the text screen; Leave keeps the picture for the end of the run. Its
  // InputFd is -1: the window's keys already come through the text display.
  virtual std::unique_ptr<GraphicsDisplay> Graphics() = 0;
  // The non-blocking read end of the key pipe (see GraphicsDisplay::InputFd).
  virtual int KeysFd() const = 0;
  // True once the viewer went away by itself (see GraphicsDisplay::Lost).
  virtual bool Lost() = 0;
  // The window goes now / the last picture stays up (see OpenWindowDisplay).
  virtual void Close() = 0;
  virtual void Leave() = 0;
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
