// A tiny graphics program for the window tests: opens the window, shows the
// pattern frame, says "presented" on standard output, then ends the way its
// first argument says:
//   leave  Leave() and exit 0 at once, as a program ending in graphics does;
//   kill   wait for a line on standard input, then die by SIGKILL.
// The second argument is the window title. Exit 3 when no window opens.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "testing/test_frames.h"
#include "devices/window/window_display.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_probe leave|kill TITLE\n");
    return 2;
  }
  const std::string mode = argv[1];
  urok::WindowOptions options;
  options.title = argv[2];
  // A busy test machine may start the viewer slowly; that is not what the
  // tests are about.
  options.start_timeout_ms = 20000;
  std::string why;
  auto display = urok::OpenWindowDisplay(options, &why);
  if (!display) {
    std::fprintf(stderr, "no window: %s\n", why.c_str());
    return 3;
  }
  display->Present(urok::testing::PatternFrame(3));
  std::printf("presented\n");
  std::fflush(stdout);
  if (mode == "leave") {
    display->Leave();
    return 0;
  }
  char line[16];
  if (::read(0, line, sizeof line) < 0) return 4;
  ::raise(SIGKILL);
  return 5;
}
