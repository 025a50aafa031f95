#include "pictures/pictures.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/break_signal.h"
#include "platform/exit.h"

namespace urok {
namespace {

enum class Shape { kRectangle, kBar, kLine, kCircle, kEllipse };

struct Step {
  Shape shape;
  int a, b, c, d, e, f;
};

// The computer set, in drawing order. Rectangle and Bar: corners; Line: end
// points; Circle: centre and radius; Ellipse: centre, start and end angle,
// horizontal and vertical radius.
constexpr Step kComputerSet[] = {
    {Shape::kRectangle, 150, 100, 350, 300, 0, 0},  // monitor case
    {Shape::kBar, 100, 350, 400, 450, 0, 0},        // keyboard
    {Shape::kRectangle, 500, 350, 550, 450, 0, 0},  // mouse body
    {Shape::kLine, 500, 400, 550, 400, 0, 0},       // mouse: edge of the buttons
    {Shape::kLine, 525, 320, 525, 400, 0, 0},       // mouse cable, between the buttons
    {Shape::kRectangle, 450, 50, 600, 300, 0, 0},   // system unit
    {Shape::kLine, 450, 100, 600, 100, 0, 0},       // drive bay
    {Shape::kLine, 450, 150, 600, 150, 0, 0},       // drive bay
    {Shape::kLine, 225, 300, 225, 310, 0, 0},       // monitor stand, left post
    {Shape::kLine, 275, 300, 275, 310, 0, 0},       // monitor stand, right post
    {Shape::kLine, 225, 310, 190, 320, 0, 0},       // monitor foot, left slope
    {Shape::kLine, 275, 310, 310, 320, 0, 0},       // monitor foot, right slope
    {Shape::kLine, 190, 320, 310, 320, 0, 0},       // monitor foot, base
    {Shape::kRectangle, 450, 200, 510, 220, 0, 0},  // small drive
    {Shape::kRectangle, 495, 215, 506, 218, 0, 0},  // the small drive's button
    {Shape::kRectangle, 570, 140, 590, 145, 0, 0},  // indicator panel
    {Shape::kCircle, 560, 143, 2, 0, 0, 0},         // indicator light
    {Shape::kRectangle, 170, 120, 330, 260, 0, 0},  // monitor screen
    {Shape::kCircle, 225, 280, 3, 0, 0, 0},         // monitor buttons
    {Shape::kCircle, 215, 280, 3, 0, 0, 0},
    {Shape::kCircle, 195, 280, 3, 0, 0, 0},
    {Shape::kCircle, 205, 280, 3, 0, 0, 0},
    {Shape::kEllipse, 240, 280, 1000, 270, 6, 3},   // oval buttons
    {Shape::kEllipse, 257, 280, 1000, 270, 6, 3},
    {Shape::kCircle, 275, 280, 3, 0, 0, 0},
    {Shape::kCircle, 285, 280, 3, 0, 0, 0},
    {Shape::kCircle, 295, 280, 3, 0, 0, 0},
    {Shape::kCircle, 305, 280, 3, 0, 0, 0},
};

void Draw(Graph& graph, const Step& s) {
  switch (s.shape) {
    case Shape::kRectangle: graph.Rectangle(s.a, s.b, s.c, s.d); break;
    case Shape::kBar: graph.Bar(s.a, s.b, s.c, s.d); break;
    case Shape::kLine: graph.Line(s.a, s.b, s.c, s.d); break;
    case Shape::kCircle: graph.Circle(s.a, s.b, s.c); break;
    case Shape::kEllipse: graph.Ellipse(s.a, s.b, s.c, s.d, s.e, s.f); break;
  }
}

struct Circle {
  int x, y, r;
};

// Five concentric circles, then a small one on the top of the second and one
// in the ring between the fourth and fifth.
constexpr Circle kRings[] = {
    {340, 280, 20}, {340, 280, 45}, {340, 280, 55}, {340, 280, 70},
    {340, 280, 90}, {340, 235, 3},  {280, 230, 8},
};

enum class Chunk { kNothing, kEnter, kBreak, kEnd };

// Reads what is waiting on `fd`: whether it holds a line end, Ctrl-C, or the
// end of the input.
Chunk ReadChunk(int fd, bool cr_is_enter, bool ctrl_c_breaks) {
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? Chunk::kNothing : Chunk::kEnd;
  if (n == 0) return Chunk::kEnd;
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] == '\n' || (cr_is_enter && buffer[i] == '\r')) return Chunk::kEnter;
    if (ctrl_c_breaks && buffer[i] == '\x03') return Chunk::kBreak;
  }
  return Chunk::kNothing;
}

// The window went away by itself: say so, and end as without graphics.
[[noreturn]] void DisplayGone() {
  std::fputs("urok: the graphics window went away unexpectedly\n", stderr);
  EndProgram(1);
}

}  // namespace

void RunPcPicture(Graph& graph) {
  int driver = kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  if (graph.GraphResult() != kGrOk) {
    WriteOutputLine("dxdx");
    return;
  }
  graph.SetBkColor(0);
  graph.SetColor(14);
  graph.SetFillStyle(kLineFill, 8);
  graph.ClearDevice();
  for (const Step& step : kComputerSet) Draw(graph, step);
  if (graph.DisplayLost()) DisplayGone();
}

void RunRings(Graph& graph, int line_fd) {
  int driver = kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  for (const Circle& c : kRings) graph.Circle(c.x, c.y, c.r);
  graph.Present(true);
  if (WaitForEnter(line_fd, graph.InputFd()) == WaitEnd::kDisplayGone) DisplayGone();
}

WaitEnd WaitForEnter(int line_fd, int key_fd) {
  // A closed standard input is an ended one.
  if (line_fd >= 0 && ::fcntl(line_fd, F_GETFD) < 0) line_fd = -1;
  BreakSignal interrupt;
  for (;;) {
    pollfd fds[3];
    nfds_t count = 0;
    if (line_fd >= 0) fds[count++] = {line_fd, POLLIN, 0};
    if (key_fd >= 0) fds[count++] = {key_fd, POLLIN, 0};
    if (count == 0) return WaitEnd::kNothingLeft;
    if (interrupt.fd() >= 0) fds[count++] = {interrupt.fd(), POLLIN, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return WaitEnd::kNothingLeft;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == interrupt.fd()) {
        if (interrupt.Take()) EndProgram(kExitBreak);
        continue;
      }
      const bool from_keys = fds[i].fd == key_fd;
      // POLLNVAL: the descriptor is not open (any more); nothing will come.
      const Chunk chunk = (fds[i].revents & POLLNVAL) != 0 ? Chunk::kEnd : ReadChunk(fds[i].fd, from_keys, from_keys);
      switch (chunk) {
        case Chunk::kNothing: break;
        case Chunk::kEnter: return WaitEnd::kEnter;
        case Chunk::kBreak: EndProgram(kExitBreak);
        case Chunk::kEnd:
          if (from_keys) return WaitEnd::kDisplayGone;
          line_fd = -1;
          break;
      }
    }
  }
}

}  // namespace urok
