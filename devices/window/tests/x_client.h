// A plain X connection for the window tests: finds a window by title, reads
// the screen and plays the window manager (focus, resize, close button).
// Keeps the X headers and their macros out of the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace urok::testing {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class XClient {
 public:
  static std::unique_ptr<XClient> Connect(const std::string& display);
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  // A mapped top-level window with this title, or 0.
  unsigned long FindWindow(const std::string& title);
  // Where the window is on the screen; width 0 when it is gone.
  ScreenRect Geometry(unsigned long window);
  // The screen's pixels in the rectangle as 0xRRGGBB, row by row; empty when
  // the rectangle cannot be read.
  std::vector<std::uint32_t> Grab(const ScreenRect& rect);
  // The process that owns the window (_NET_WM_PID), or -1.
  long ProcessId(unsigned long window);

  // Puts the named key symbol ("Cyrillic_ve") on an unused key for good, as a
  // keyboard layout would; false when there is no unused key.
  bool AddKey(const std::string& keysym);

  void Focus(unsigned long window);
  void Resize(unsigned long window, int width, int height);
  // What a window manager does when its close button is clicked.
  void RequestClose(unsigned long window);

 private:
  explicit XClient(void* display) : display_(display) {}
  void* display_;
};

}  // namespace urok::testing
