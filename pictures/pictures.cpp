#include "pictures/pictures.h"

#include <cstdio>

#include "platform/exit.h"
#include "screen/colors.h"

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

// The window went away by itself: say so, and end as without graphics.
[[noreturn]] void DisplayGone() {
  std::fputs("urok: the graphics window went away unexpectedly\n", stderr);
  EndProgram(kExitNotDrawn);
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
  graph.SetBkColor(color::kBlack);
  graph.SetColor(color::kYellow);
  graph.SetFillStyle(kLineFill, color::kDarkGrey);
  graph.ClearDevice();
  for (const Step& step : kComputerSet) Draw(graph, step);
  if (graph.DisplayLost()) DisplayGone();
}

void RunRings(GraphicsRun& run) {
  Graph& graph = run.graph;
  int driver = kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  for (const Circle& c : kRings) graph.Circle(c.x, c.y, c.r);
  graph.Present(true);
  if (run.WaitForEnter() == WaitEnd::kDisplayGone) DisplayGone();
}

}  // namespace urok
