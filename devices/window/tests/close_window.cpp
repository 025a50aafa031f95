// close_window TITLE: asks the window with this title on $DISPLAY to close, as
// a window manager does when its close button is clicked (WM_DELETE_WINDOW).
// For the shell tests of the windows. Exits 1 when there is no such window.
#include <cstdio>
#include <cstdlib>

#include "devices/window/tests/x_client.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: close_window TITLE\n", stderr);
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  auto x = urok::testing::XClient::Connect(display ? display : "");
  if (!x) {
    std::fprintf(stderr, "close_window: cannot open the display %s\n", display ? display : "");
    return 1;
  }
  const unsigned long window = x->FindWindow(argv[1]);
  if (window == 0) {
    std::fprintf(stderr, "close_window: no window titled %s\n", argv[1]);
    return 1;
  }
  x->RequestClose(window);
  return 0;
}
