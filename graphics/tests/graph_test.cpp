/*
 * Checks the Graph layer end to end: starting graphics, style state, drawing calls, presenting,
 * PNG shots and the ways a program can end. Tests build a Rig, whose Graph gets its window from a
 * factory that hands out a RecordingDisplay, so calls on the window become counts in a DisplayLog.
 * Graphics must be started with InitGraph before drawing, which most tests do through
 * Rig::Started. Pixels are compared with a frame drawn directly by the raster primitives, with a
 * formula per pixel, or with a second Graph. The ending tests destroy the Graph by hand and then
 * read the counts that outlive it.
 */
#include "graphics/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/tests/frame_check.h"
#include "platform/exit.h"
#include "runtime/graphics_devices.h"

namespace urok {
namespace {

using testing_support::FrameIs;
using testing_support::FrameShows;
using testing_support::PixelSet;
using testing_support::SetPixels;

// Kept apart from the display because the Graph owns the display: the counts must still be
// readable after the Graph has been destroyed.
struct DisplayLog {
  int presents = 0;
  int closes = 0;
  int leaves = 0;
};

// Holds a reference to the log, so the log must outlive the display. Close and Leave are counted
// separately because they are the two different ends the tests tell apart: window taken down, or
// picture left up.
class RecordingDisplay final : public GraphicsDisplay {
 public:
  RecordingDisplay(DisplayLog& log, int fd) : log_(log), fd_(fd) {}
  void Present(const IndexedFrame&) override { ++log_.presents; }
  int InputFd() const override { return fd_; }
  void Close() override { ++log_.closes; }
  void Leave() override { ++log_.leaves; }

 private:
  DisplayLog& log_;
  int fd_;
};

// A graph on the display the run picks for `mode`, whose window is a
// RecordingDisplay (or fails to open), with the run's PNG shots.
struct Rig {
  // The factory captures `this` to reach the log, so a Rig must stay at the address where it was
  // built. `window_opens` is captured by value because the parameter is gone once the constructor
  // returns, while the factory may be called later, from InitGraph.
  explicit Rig(GraphicsMode mode, bool window_opens = true, std::string shots_dir = {})
      : shots(std::move(shots_dir)) {
    settings.graphics = mode;
    graph = MakeGraph(settings, shots, [this, window_opens]() -> std::unique_ptr<GraphicsDisplay> {
      if (!window_opens) return nullptr;
      return std::make_unique<RecordingDisplay>(log, 42);
    });
  }
  // Reading GraphResult here also resets it, so a test begins with a clean result. EXPECT_EQ does
  // not stop the test, so after a failed start the caller still gets the Graph back.
  Graph& Started() {
    int driver = kDetect;
    int mode = 0;
    graph->InitGraph(driver, mode, "");
    EXPECT_EQ(graph->GraphResult(), kGrOk);
    return *graph;
  }

  Settings settings;
  ShotWriter shots;
  DisplayLog log;
  // Declared last so that it is destroyed first, while the settings, the shot writer and the log
  // it works with still exist.
  std::unique_ptr<Graph> graph;
};

// Removes what an earlier run left but does not create the directory; FilesIn reports a missing
// directory as empty, so a test can check it before the first shot.
std::string FreshDir(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("urok_graph_" + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(dir)) return names;
  // Directory iteration has no specified order, hence the sort before the names are compared with
  // a fixed list.
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- InitGraph and GraphResult ----

TEST(InitGraph, PicksTheDisplayFromTheSettings) {
  struct Case {
    GraphicsMode mode;
    bool window_opens;
    int want_result;
    const char* name;
  };
  // The png row succeeds although the window cannot open, and the off row fails although it could,
  // so neither mode may depend on the factory's answer.
  const Case cases[] = {
      {GraphicsMode::kPng, false, kGrOk, "png"},
      {GraphicsMode::kWindow, true, kGrOk, "window"},
      {GraphicsMode::kAuto, true, kGrOk, "auto with a window"},
      {GraphicsMode::kWindow, false, kGrNotDetected, "window that does not open"},
      {GraphicsMode::kAuto, false, kGrNotDetected, "auto without a window"},
      {GraphicsMode::kOff, true, kGrNotDetected, "off"},
  };
  for (const auto& c : cases) {
    Rig rig(c.mode, c.window_opens);
    int driver = kDetect;
    int mode = 0;
    rig.graph->InitGraph(driver, mode, "");
    // Read once into a variable, since a second read gives kGrOk; the last check of the loop
    // relies on just that.
    const int result = rig.graph->GraphResult();
    EXPECT_EQ(result, c.want_result) << c.name;
    EXPECT_EQ(rig.graph->IsActive(), c.want_result == kGrOk) << c.name;
    if (c.want_result == kGrOk) {
      EXPECT_EQ(driver, kVga) << c.name;
      EXPECT_EQ(mode, kVgaHi) << c.name;
    } else {
      EXPECT_LT(result, 0) << c.name;
    }
    EXPECT_EQ(rig.graph->GraphResult(), kGrOk) << c.name << ": reading resets the result";
  }
}

TEST(InitGraph, RejectsDriversAndModesItCannotShow) {
  struct Case {
    int driver, mode, want;
  };
  // The first row is the control: the same driver with a mode it can show. The driver is examined
  // as a number of its own, so 5 and -1 give the driver error even though mode 0 would be refused
  // too.
  for (const Case c : {Case{kVga, kVgaHi, kGrOk}, Case{kVga, 0, kGrInvalidMode}, Case{5, 0, kGrInvalidDriver},
                       Case{-1, 0, kGrInvalidDriver}}) {
    Rig rig(GraphicsMode::kPng);
    int driver = c.driver;
    int mode = c.mode;
    rig.graph->InitGraph(driver, mode, "");
    EXPECT_EQ(rig.graph->GraphResult(), c.want) << c.driver << "/" << c.mode;
    EXPECT_EQ(rig.graph->IsActive(), c.want == kGrOk);
  }
}

TEST(InitGraph, StartsWithABlackScreenAndTheDefaultStyles) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  // Leave everything changed, then start again.
  g.SetBkColor(4);
  g.SetColor(2);
  g.SetFillStyle(kLineFill, 3);
  g.SetTextStyle(0, 0, 5);
  g.Bar(0, 0, 639, 479);
  int driver = kDetect;
  int mode = 0;
  // A second InitGraph without CloseGraph in between must reset the frame, the background and the
  // styles, not just report success.
  g.InitGraph(driver, mode, "");
  EXPECT_EQ(g.frame().background, 0);
  EXPECT_TRUE(FrameIs(g.frame(), [](int, int) { return 0; }));

  g.Bar(10, 10, 19, 19);  // SolidFill in 15
  g.Line(30, 10, 39, 10);  // colour 15
  g.OutTextXY(50, 10, "I");  // size 1, colour 15
  auto expected = std::make_unique<IndexedFrame>();
  // The expected frame is drawn by the raster primitives with the defaults spelled out, so a style
  // surviving from before the restart, such as text size 5 or colour 2, shows up as a pixel
  // difference.
  FillRect(*expected, Rect::FromCorners(10, 10, 19, 19), PatternOf(kSolidFill), 15);
  DrawLine(*expected, {30, 10}, {39, 10}, 15);
  DrawText(*expected, {50, 10}, "I", 1, 15);
  EXPECT_EQ(g.frame().pixels, expected->pixels);
}

TEST(GraphResult, BadPatternGivesErrorAndChangesNothing) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  g.SetFillStyle(kSolidFill, 5);
  for (const int bad : {12, 13, -1}) {
    g.SetFillStyle(bad, 2);
    EXPECT_EQ(g.GraphResult(), kGrError) << bad;
    EXPECT_EQ(g.GraphResult(), kGrOk) << bad;
  }
  // A rejected style must drop its colour too: the bar still comes out solid in 5, not in the 2
  // passed along with each bad pattern.
  g.Bar(0, 0, 9, 9);
  EXPECT_EQ(g.frame().at(0, 0), 5);
  EXPECT_EQ(g.frame().at(9, 9), 5);
}

// ---- Drawing without graphics ----

TEST(Graph, DrawingWithoutGraphicsWritesTheErrorAndEndsWithCode1) {
  const std::pair<const char*, std::function<void(Graph&)>> ops[] = {
      {"ClearDevice", [](Graph& g) { g.ClearDevice(); }},
      {"Bar", [](Graph& g) { g.Bar(1, 1, 5, 5); }},
      {"Rectangle", [](Graph& g) { g.Rectangle(1, 1, 5, 5); }},
      {"Line", [](Graph& g) { g.Line(1, 1, 5, 5); }},
      {"Circle", [](Graph& g) { g.Circle(340, 280, 20); }},
      {"Ellipse", [](Graph& g) { g.Ellipse(40, 40, 0, 360, 6, 3); }},
      {"OutTextXY", [](Graph& g) { g.OutTextXY(1, 1, "x"); }},
  };
  // Graphics can be missing in two ways, never started or already closed, and each drawing call
  // must fail alike in both.
  for (const bool after_close : {false, true}) {
    for (const auto& [name, op] : ops) {
      Rig rig(after_close ? GraphicsMode::kPng : GraphicsMode::kOff);
      if (after_close) {
        rig.Started().CloseGraph();
      } else {
        int driver = kDetect, mode = 0;
        rig.graph->InitGraph(driver, mode, "");
      }
      ::testing::internal::CaptureStdout();
      // No exit uses -1 here, so a call that returns instead of throwing fails the check for code
      // 1.
      int code = -1;
      try {
        op(*rig.graph);
      } catch (const ProgramExit& e) {
        code = e.code;
      }
      // Collected after the catch so that the capture ends even when the call throws; GoogleTest
      // allows one stdout capture at a time, and the next round starts another.
      EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                "BGI Error: Graphics not initialized (use InitGraph)\n")
          << name;
      EXPECT_EQ(code, 1) << name;
      EXPECT_TRUE(SetPixels(rig.graph->frame()).empty()) << name;
    }
  }
}

// Unlike the drawing calls, the setters, Present and CloseGraph must neither print the error nor
// throw when graphics is off; an escaping ProgramExit would fail the test.
TEST(Graph, SettersWithoutGraphicsJustRemember) {
  Rig rig(GraphicsMode::kOff);
  ::testing::internal::CaptureStdout();
  rig.graph->SetColor(3);
  rig.graph->SetFillStyle(kLineFill, 3);
  rig.graph->SetTextStyle(0, 0, 2);
  rig.graph->SetBkColor(1);
  rig.graph->Present(true);
  rig.graph->CloseGraph();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// ---- Fill styles and the background colour ----

TEST(Bar, FillsWithEachPatternAndLeavesTheRestUntouched) {
  struct Case {
    int style;
    std::function<bool(int, int)> dot;  // which pixels of the bar take the colour
  };
  // The formulas use screen coordinates, not offsets within the bar. The bar starts at row 350,
  // where 350 % 8 is 6, so the first line of kLineFill appears at row 352; row 350 of
  // kCloseDotFill has its first dot at x = 102, as both remainders by 4 are 2.
  const Case cases[] = {
      {kEmptyFill, [](int, int) { return false; }},
      {kSolidFill, [](int, int) { return true; }},
      {kLineFill, [](int, int y) { return y % 8 < 2; }},
      {kCloseDotFill, [](int x, int y) { return (y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2); }},
  };
  const Rect bar = Rect::FromCorners(100, 350, 400, 450);
  for (const auto& c : cases) {
    Rig rig(GraphicsMode::kPng);
    Graph& g = rig.Started();
    // The screen is first filled with 9 so that a gap written as index 0 can be told from a pixel
    // the bar never touched.
    g.SetFillStyle(kSolidFill, 9);
    g.Bar(0, 0, 639, 479);
    g.SetFillStyle(c.style, 8);
    g.Bar(100, 350, 400, 450);
    EXPECT_TRUE(FrameIs(g.frame(), [&](int x, int y) -> std::uint8_t {
      if (!bar.contains({x, y})) return 9;
      return c.dot(x, y) ? 8 : 0;
    })) << "style " << c.style;
  }
}

TEST(Bar, EveryPatternGivesBothColourAndGaps) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  for (int style = kLineFill; style <= kCloseDotFill; ++style) {
    g.ClearDevice();
    g.SetFillStyle(style, 7);
    // A 16x16 bar holds whole periods of an 8x8 pattern, so a count strictly between 0 and 256
    // means that the pattern has both set and clear bits.
    g.Bar(0, 0, 15, 15);
    int set = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) set += g.frame().at(x, y) == 7;
    }
    EXPECT_GT(set, 0) << style;
    EXPECT_LT(set, 256) << style;
  }
}

TEST(SetBkColor, RecoloursEarlierIndexZeroPixelsAtOnce) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  g.SetFillStyle(kCloseDotFill, 1);
  // Row 15 has no dots because 15 % 4 is 3, so (17,15) is a gap, while (16,16) has both remainders
  // 0 and is a dot. The bar starts at x = 15, which leaves (5,300) outside it.
  g.Bar(15, 15, 625, 465);
  g.SetColor(4);
  g.Line(0, 0, 100, 0);
  g.SetBkColor(2);
  EXPECT_EQ(g.frame().background, 2);
  const Rgb green = kPcPalette[2];
  const Rgb gap = g.frame().shown(17, 15);  // between two dots
  const Rgb outside = g.frame().shown(5, 300);
  EXPECT_EQ(g.frame().at(17, 15), 0);
  EXPECT_TRUE(gap.r == green.r && gap.g == green.g && gap.b == green.b);
  EXPECT_TRUE(outside.r == green.r && outside.g == green.g && outside.b == green.b);
  EXPECT_EQ(g.frame().shown(16, 16).b, kPcPalette[1].b);  // a dot stays blue
  EXPECT_EQ(g.frame().shown(50, 0).r, kPcPalette[4].r);   // the line stays red

  // Values outside 0..15 leave the background as it was; they are not wrapped, or 16 would have
  // turned it to 0.
  for (const int ignored : {16, 255, -1}) {
    g.SetBkColor(ignored);
    EXPECT_EQ(g.frame().background, 2) << ignored;
  }
  g.SetBkColor(15);
  EXPECT_EQ(g.frame().background, 15);
}

TEST(ClearDevice, SetsEveryPixelToIndexZeroAndKeepsTheBackground) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  g.SetBkColor(3);
  g.Bar(0, 0, 639, 479);
  g.ClearDevice();
  EXPECT_TRUE(SetPixels(g.frame()).empty());
  EXPECT_EQ(g.frame().background, 3);
}

// ---- Outlines ----

PixelSet RectangleOutline(int x1, int y1, int x2, int y2) {
  // A set, because the sides share their corners and a one-pixel rectangle names the same point
  // over and over. Clipping comes afterwards, so a side beyond the edge vanishes instead of being
  // moved onto it: from (-10,-10) to (10,10) only the parts at x = 10 and y = 10 remain.
  PixelSet out;
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
    out.insert({x, y1});
    out.insert({x, y2});
  }
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    out.insert({x1, y});
    out.insert({x2, y});
  }
  PixelSet visible;
  for (const auto& p : out) {
    if (p.first >= 0 && p.first < 640 && p.second >= 0 && p.second < 480) visible.insert(p);
  }
  return visible;
}

TEST(Rectangle, DrawsTheOutlineOnlyWithBothCornersIncluded) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case c : {Case{150, 100, 350, 300}, Case{350, 300, 150, 100}, Case{495, 215, 506, 218},
                       Case{-10, -10, 10, 10}, Case{600, 400, 700, 500}, Case{5, 5, 5, 5}}) {
    Rig rig(GraphicsMode::kPng);
    Graph& g = rig.Started();
    g.SetColor(14);
    g.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(FrameShows(g.frame(), RectangleOutline(c.x1, c.y1, c.x2, c.y2), 14, 0))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST(Ellipse, AnglesAboveFullTurnCountModuloAndLeaveTheGap) {
  Rig whole_rig(GraphicsMode::kPng);
  Graph& whole = whole_rig.Started();
  whole.Ellipse(240, 280, 0, 360, 6, 3);
  whole.Circle(100, 100, 9);

  struct Case {
    int start, end;
    PixelSet missing;  // pixels of the whole ellipse left out
  };
  // 1000 is 2 * 360 + 280, and an end of 270 lies below that start, so the arc runs on to 630 and
  // covers 350 degrees. The lost pixel is 1 right and 3 down; scaled by the radii 6 and 3 it sits
  // at about 279.5 degrees, inside the gap, whereas its unscaled angle of about 288 would not be.
  const Case cases[] = {
      {0, 360, {}},
      {1000, 270, {{241, 283}}},  // 280..270: a 10 degree gap just right of the bottom
      {280, 270, {{241, 283}}},
      {1000, 630, {{241, 283}}},  // 630 is 270 again
  };
  for (const auto& c : cases) {
    Rig rig(GraphicsMode::kPng);
    Graph& g = rig.Started();
    g.Ellipse(240, 280, c.start, c.end, 6, 3);
    // Drawn after the arc and expected whole, so the arc's angles must not carry over into the
    // next figure.
    g.Circle(100, 100, 9);
    EXPECT_TRUE(FrameIs(g.frame(), [&](int x, int y) -> std::uint8_t {
      return c.missing.count({x, y}) ? 0 : whole.frame().at(x, y);
    })) << c.start << ".." << c.end;
  }
}

TEST(Circle, IsTheWholeEllipseWithEqualRadii) {
  Rig a(GraphicsMode::kPng);
  Rig b(GraphicsMode::kPng);
  a.Started().Circle(340, 280, 45);
  b.Started().Ellipse(340, 280, 0, 360, 45, 45);
  EXPECT_EQ(a.graph->frame().pixels, b.graph->frame().pixels);
  EXPECT_FALSE(SetPixels(a.graph->frame()).empty());
}

TEST(OutTextXY, UsesTheColourAndSizeInForce) {
  Rig rig(GraphicsMode::kPng);
  Graph& g = rig.Started();
  g.SetColor(4);
  g.SetTextStyle(0, 0, 4);
  g.OutTextXY(20, 100, "\x84\xA5");  // Де
  auto expected = std::make_unique<IndexedFrame>();
  DrawText(*expected, {20, 100}, "\x84\xA5", 4, 4);
  EXPECT_EQ(g.frame().pixels, expected->pixels);
}

// ---- Presenting, shots and the end ----

TEST(Present, ShowsTheFrameAndShootsOnlyAtKeyboardWaits) {
  const std::string dir = FreshDir("present");
  {
    Rig rig(GraphicsMode::kWindow, true, dir);
    Graph& g = rig.Started();
    g.Present(false);
    EXPECT_EQ(rig.log.presents, 1);
    EXPECT_TRUE(FilesIn(dir).empty());
    g.Present(true);
    EXPECT_EQ(rig.log.presents, 2);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"001-graphics.png"});
    // Destroying an active Graph presents the frame once more, takes a second shot and calls Leave
    // rather than Close, which accounts for the third present and for 002-graphics.png below.
    rig.graph.reset();  // the program ends with graphics active
    EXPECT_EQ(rig.log.leaves, 1);
    EXPECT_EQ(rig.log.closes, 0);
    EXPECT_EQ(rig.log.presents, 3);
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"001-graphics.png", "002-graphics.png"}));
}

TEST(Present, AfterCloseGraphNothingIsShownOrShot) {
  const std::string dir = FreshDir("closed");
  Rig rig(GraphicsMode::kWindow, true, dir);
  Graph& g = rig.Started();
  g.CloseGraph();
  EXPECT_EQ(rig.log.closes, 1);
  EXPECT_FALSE(g.IsActive());
  g.Present(true);
  // The display was already closed, so destroying the Graph now must not present, shoot or leave a
  // second time.
  rig.graph.reset();
  EXPECT_EQ(rig.log.presents, 0);
  EXPECT_EQ(rig.log.leaves, 0);
  EXPECT_TRUE(FilesIn(dir).empty());
}

}  // namespace
}  // namespace urok

namespace urok {
namespace {

// Only a normal end leaves the picture up: a program on its way out through
// an exception (Ctrl-Break, a signal, an error) takes its window down.
TEST(EndOfProgram, OnlyANormalEndLeavesThePictureUp) {
  {
    Rig rig(GraphicsMode::kWindow);
    rig.Started();
    rig.graph.reset();
    EXPECT_EQ(rig.log.leaves, 1);
    EXPECT_EQ(rig.log.closes, 0);
  }
  // 128 + 15 is the usual exit code of a program ended by signal 15, SIGTERM.
  for (const int code : {kExitBreak, 128 + 15}) {
    Rig rig(GraphicsMode::kWindow);
    rig.Started();
    try {
      // Moved into the try block so that the Graph is destroyed while the exception unwinds the
      // stack. Left in the rig, it would be destroyed after the catch, which looks like a normal
      // end. The log stays in the rig and can be read afterwards.
      const auto graph = std::move(rig.graph);
      EndProgram(code);
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(rig.log.leaves, 0) << code;
    EXPECT_EQ(rig.log.closes, 1) << code;
  }
}

}  // namespace
}  // namespace urok
