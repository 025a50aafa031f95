/*
 * Checks both pictures through the frame they leave, without starting the programs. Each test
 * builds a Rig, calls the run function on its graph and reads colour indices such as 14 for
 * yellow. Chosen points come first and give readable failures, rules over a whole area follow, and
 * a digest of the entire frame comes last to catch what the others miss. RunRings also waits for
 * input, so its test supplies a Pipe already holding a line.
 */
#include "pictures/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/exit.h"
#include "runtime/graphics_devices.h"

namespace urok {
namespace {

// Members are destroyed in reverse order, so graph goes before the shots and settings it was made
// from; keep it last.
struct Rig {
  Rig() : shots("") {
    settings.graphics = GraphicsMode::kPng;
    graph = MakeGraph(settings, shots);
  }
  Settings settings;
  ShotWriter shots;
  std::unique_ptr<Graph> graph;
};

// FNV-1a over the indices and the background colour.
std::uint64_t Digest(const IndexedFrame& frame) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  // The digest depends on this order, pixels and then background, so changing it would invalidate
  // both expected values.
  for (const auto p : frame.pixels) mix(p);
  mix(frame.background);
  return h;
}

// A pipe holding `data`; the write end is closed when `close_write`.
struct Pipe {
  explicit Pipe(const std::string& data, bool close_write = true) {
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    if (close_write) CloseWrite();
  }
  ~Pipe() {
    close(fds[0]);
    CloseWrite();
  }
  void CloseWrite() {
    // The -1 marks the end as closed, so the destructor's second call does nothing instead of
    // closing a number that may already belong to another descriptor.
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  int read_end() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

// ---- pcpicture ----

TEST(PcPicture, DrawsTheComputerSet) {
  Rig rig;
  RunPcPicture(*rig.graph);
  const IndexedFrame& f = rig.graph->frame();
  EXPECT_EQ(f.background, 0);

  struct Spot {
    int x, y;
    std::uint8_t colour;
    const char* what;
  };
  // The oval buttons start at 1000 degrees, which is 280 after two full turns, and run on to 270.
  // That leaves ten degrees open just right of the bottom: (240,283) is lit, (241,283) is not.
  const Spot spots[] = {
      {150, 100, 14, "monitor case, top-left corner"},
      {350, 300, 14, "monitor case, bottom-right corner"},
      {250, 100, 14, "monitor case, top edge"},
      {170, 120, 14, "monitor screen corner"},
      {250, 190, 0, "inside the monitor screen"},
      {100, 352, 8, "keyboard line"},
      {400, 353, 8, "keyboard line, right corner column"},
      {100, 350, 0, "keyboard gap where an outline would be"},
      {250, 355, 0, "keyboard gap"},
      {250, 448, 8, "keyboard line, last but one row"},
      {400, 450, 0, "keyboard bottom-right corner, a gap row"},
      {99, 352, 0, "left of the keyboard"},
      {500, 350, 14, "mouse body corner"},
      {510, 400, 14, "mouse button edge"},
      {525, 320, 14, "mouse cable top"},
      {525, 380, 14, "mouse cable"},
      {525, 420, 0, "mouse body below the buttons"},
      {450, 50, 14, "system unit corner"},
      {520, 100, 14, "drive bay"},
      {520, 150, 14, "drive bay"},
      {225, 305, 14, "stand, left post"},
      {275, 305, 14, "stand, right post"},
      {190, 320, 14, "foot, left end"},
      {310, 320, 14, "foot, right end"},
      {250, 320, 14, "foot base"},
      {250, 310, 0, "between the posts"},
      {450, 210, 14, "small drive, left edge"},
      {500, 216, 0, "inside the drive button"},
      {506, 218, 14, "drive button corner"},
      {590, 145, 14, "indicator panel corner"},
      {560, 141, 14, "indicator light, top"},
      {560, 143, 0, "indicator light, centre"},
      {195, 277, 14, "button, top"},
      {228, 280, 14, "button, right"},
      {240, 277, 14, "oval button, top"},
      {246, 280, 14, "oval button, right end"},
      {240, 283, 14, "oval button, bottom"},
      {241, 283, 0, "oval button, the gap after 270 degrees"},
      {258, 283, 0, "second oval button, the gap"},
      {305, 283, 14, "last button, bottom"},
      {320, 400, 8, "keyboard line, no yellow"},
  };
  for (const auto& s : spots) EXPECT_EQ(f.at(s.x, s.y), s.colour) << s.what << " (" << s.x << "," << s.y << ")";

  // The keyboard holds only its lines and gaps: no outline.
  for (int y = 350; y <= 450; ++y) {
    for (int x = 100; x <= 400; ++x) {
      // The fill pattern is aligned to the screen, not to the bar: rows 352 and 353 give 0 and 1
      // and are grey, while the bar's top row, 350, gives 6 and is a gap.
      ASSERT_EQ(f.at(x, y), y % 8 < 2 ? 8 : 0) << x << "," << y;
    }
  }
  // Nothing but yellow and the keyboard's grey.
  for (const auto p : f.pixels) ASSERT_TRUE(p == 0 || p == 14 || p == 8);

  // The whole picture, as checked by eye in a shot.
  EXPECT_EQ(Digest(f), 1193380530063449151ull);
}

// ---- rings ----

TEST(Rings, DrawsSevenWhiteCirclesOnBlackAndWaitsForALine) {
  Rig rig;
  Pipe typed("some typed text\n");
  GraphicsRun run{*rig.graph, typed.read_end()};
  RunRings(run);
  const IndexedFrame& f = rig.graph->frame();
  EXPECT_EQ(f.background, 0);

  struct Ring {
    int x, y, r;
  };
  const Ring rings[] = {{340, 280, 20}, {340, 280, 45}, {340, 280, 55}, {340, 280, 70},
                        {340, 280, 90}, {340, 235, 3},  {280, 230, 8}};
  for (const auto& r : rings) {
    for (const auto& [dx, dy] : {std::pair{r.r, 0}, {-r.r, 0}, {0, r.r}, {0, -r.r}}) {
      EXPECT_EQ(f.at(r.x + dx, r.y + dy), 15) << r.x << "," << r.y << " r" << r.r;
    }
  }
  // Every lit pixel is white and lies on one of the circles.
  int lit = 0;
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      if (f.at(x, y) == 0) continue;
      ++lit;
      ASSERT_EQ(f.at(x, y), 15);
      bool on_a_circle = false;
      for (const auto& r : rings) {
        // Pixels sit on whole coordinates, so a distance within one of the radius counts:
        // (354,294) is about 19.8 from (340,280) and belongs to the circle of radius 20.
        on_a_circle = on_a_circle || std::abs(std::hypot(x - r.x, y - r.y) - r.r) < 1.0;
      }
      ASSERT_TRUE(on_a_circle) << x << "," << y;
    }
  }
  // The loop skips black pixels and cannot notice missing arcs, so this sets a floor; the radii
  // add up to 291, a total circumference of about 1828.
  EXPECT_GT(lit, 1000);
  // The whole picture, as checked by eye in a shot.
  EXPECT_EQ(Digest(f), 1130902032136903601ull);
}

}  // namespace
}  // namespace urok
