// urok-view: the window of a program.
//
// Started by the program (see window_display.cpp) with the descriptors
// described in protocol.h. It shows the pictures the program hands over (the
// 80x25 text screen as a 720x400 VGA text mode, or the 640x480 graphics
// frame), sends back the keys typed in the window, and outlives the program
// when the program ends, until the user closes the window or presses a key.
// The window itself is the Viewer (viewer.h); here it is set up and started.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "devices/window/protocol.h"
#include "devices/window/viewer.h"

int main(int argc, char** argv) {
  using namespace urok;
  // Writes to a program that has gone must fail, not kill the window.
  ::signal(SIGPIPE, SIG_IGN);
  const char* title = argc > 1 ? argv[1] : "urok";
  const std::uint32_t mode = argc > 2 && std::string_view(argv[2]) == "text" ? view::kTextMode : view::kGraphicsMode;
  const bool fullscreen = argc > 3 && std::string_view(argv[3]) == "fullscreen";

  void* map = ::mmap(nullptr, sizeof(view::SharedFrames), PROT_READ | PROT_WRITE, MAP_SHARED, view::kFramesFd, 0);
  if (map == MAP_FAILED) FailToOpen(std::string("mmap: ") + std::strerror(errno));
  ::close(view::kFramesFd);
  auto* shared = std::launder(static_cast<view::SharedFrames*>(map));
  ::fcntl(view::kKeysFd, F_SETFL, ::fcntl(view::kKeysFd, F_GETFL) | O_NONBLOCK);

  // Without a session bus, the bus library would try to start one for every
  // window (dbus-launch); input methods and screen-saver control are not worth
  // that.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  // Desktops group windows by class: use the program's name, not ours.
  ::setenv("SDL_VIDEO_X11_WMCLASS", title, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", title, 0);

  Viewer viewer(shared, title, mode, fullscreen);
  viewer.Open();
  viewer.Run();
}
