#include "graphics/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/font8x8.h"
#include "graphics/tests/frame_check.h"

namespace urok {
namespace {

using testing_support::FrameIs;
using testing_support::FrameShows;
using testing_support::PixelSet;
using testing_support::SetPixels;

constexpr int kW = IndexedFrame::kWidth;
constexpr int kH = IndexedFrame::kHeight;
constexpr std::uint8_t kUntouched = 9;  // what the frame holds before drawing
constexpr FillPattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::unique_ptr<IndexedFrame> FrameOf(std::uint8_t index) {
  auto frame = std::make_unique<IndexedFrame>();
  frame->pixels.fill(index);
  return frame;
}

bool OnScreen(int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH; }

// ---- The one conversion from inclusive corner pairs ----

struct CornerCase {
  int x1, y1, x2, y2;
  Rect want;
};

TEST(RectFromCorners, BothCornersIncludedInEitherOrder) {
  const CornerCase cases[] = {
      {2, 3, 5, 7, {2, 3, 6, 8}},
      {5, 7, 2, 3, {2, 3, 6, 8}},
      {5, 3, 2, 7, {2, 3, 6, 8}},
      {4, 4, 4, 4, {4, 4, 5, 5}},  // one pixel
      {-3, -1, 0, 0, {-3, -1, 1, 1}},
      {0, 0, INT_MAX, INT_MAX, {0, 0, INT_MAX, INT_MAX}},  // no overflow past the far edge
  };
  for (const auto& c : cases) {
    const Rect r = Rect::FromCorners(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(r, c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  const Rect one = Rect::FromCorners(4, 4, 4, 4);
  EXPECT_EQ(one.width(), 1);
  EXPECT_EQ(one.height(), 1);
  EXPECT_TRUE(one.contains({4, 4}));
  EXPECT_FALSE(one.contains({5, 4}));
}

// ---- FillRect ----

TEST(FillRect, FillsExactlyTheVisiblePartOfTheRectangle) {
  const Rect cases[] = {
      Rect::FromCorners(10, 20, 30, 25),
      Rect::FromCorners(0, 0, 0, 0),
      Rect::FromCorners(-5, -7, 3, 4),        // top-left corner
      Rect::FromCorners(630, 470, 700, 900),  // bottom-right corner
      Rect::FromCorners(-100, 200, 900, 200), // one row across the whole width
      Rect::FromCorners(0, 0, 639, 479),      // the whole screen
      Rect::FromCorners(-20, -20, -1, -1),    // off the screen
      Rect::FromCorners(640, 0, 700, 479),    // off the right edge
  };
  for (const Rect& r : cases) {
    auto frame = FrameOf(kUntouched);
    FillRect(*frame, r, kSolid, 4);
    EXPECT_TRUE(FrameIs(*frame, [&](int x, int y) { return r.contains({x, y}) ? 4 : kUntouched; }))
        << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  }
}

TEST(FillRect, PatternIsAnchoredToTheScreenAndClearBitsTakeIndexZero) {
  // A checkerboard of 2x2 squares shows where each bit lands.
  const FillPattern checker = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};
  const Rect r = Rect::FromCorners(3, 5, 20, 17);
  auto frame = FrameOf(kUntouched);
  FillRect(*frame, r, checker, 6);
  EXPECT_TRUE(FrameIs(*frame, [&](int x, int y) -> std::uint8_t {
    if (!r.contains({x, y})) return kUntouched;
    return ((x / 2) + (y / 2)) % 2 == 0 ? 6 : 0;
  }));
}

// Rectangles as wide as the screen are filled as one block of memory; their
// pixels must be exactly those of the pattern anchored to the screen's rows,
// whatever row they start on, however few rows they have, wherever clipping
// made them whole-width, and in colour index 0 too.
TEST(FillRect, WholeWidthBlocksFollowTheScreenAnchoredPattern) {
  const FillPattern patterns[] = {
      kSolid,
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
      {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // lines: all-set and all-clear rows only
      {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // dots: mixed rows
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // a different row every row
  };
  const Rect rects[] = {
      Rect::FromCorners(0, 0, 639, 479),       // the whole screen
      Rect::FromCorners(-50, -9, 900, 600),    // clipped on all four sides
      Rect::FromCorners(0, 3, 639, 3),         // one row
      Rect::FromCorners(0, 2, 639, 3),         // the two set rows of the lines only
      Rect::FromCorners(-1, 5, 640, 13),       // nine rows from row 5: one past a period
      Rect::FromCorners(0, 13, 639, 29),       // seventeen rows, not on a period
      Rect::FromCorners(-10, 300, 700, 1000),  // clipped at the bottom, a part-period tail
      Rect::FromCorners(0, 470, 639, 479),     // the last rows
  };
  for (const FillPattern& pattern : patterns) {
    for (const std::uint8_t colour : {std::uint8_t{5}, std::uint8_t{0}}) {
      for (const Rect& r : rects) {
        auto frame = FrameOf(kUntouched);
        FillRect(*frame, r, pattern, colour);
        EXPECT_TRUE(FrameIs(*frame, [&](int x, int y) -> std::uint8_t {
          if (!r.contains({x, y})) return kUntouched;
          return (pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1 ? colour : 0;
        })) << "pattern row 0 " << int{pattern[0]} << ", colour " << int{colour} << ", rect " << r.left << ","
            << r.top << " " << r.right << "," << r.bottom;
      }
    }
  }
}

// ---- DrawLine ----

// The line as an independent formula: step along the longer axis, the other
// coordinate is the exact one rounded with halves going away from the start.
PixelSet IdealLine(Point a, Point b) {
  PixelSet out;
  const long long dx = static_cast<long long>(b.x) - a.x;
  const long long dy = static_cast<long long>(b.y) - a.y;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) {
    if (OnScreen(a.x, a.y)) out.insert({a.x, a.y});
    return out;
  }
  for (long long i = 0; i <= n; ++i) {
    const double fx = static_cast<double>(dx) * static_cast<double>(i) / static_cast<double>(n);
    const double fy = static_cast<double>(dy) * static_cast<double>(i) / static_cast<double>(n);
    const auto round_away = [](double v) { return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5); };
    const long long x = a.x + static_cast<long long>(round_away(fx));
    const long long y = a.y + static_cast<long long>(round_away(fy));
    if (x >= 0 && x < kW && y >= 0 && y < kH) out.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return out;
}

struct LineCase {
  Point a, b;
};

TEST(DrawLine, MatchesTheIdealLineIncludingBothEndsAndClipped) {
  const LineCase cases[] = {
      {{10, 10}, {10, 10}},      // one pixel
      {{500, 400}, {550, 400}},  // horizontal
      {{525, 320}, {525, 400}},  // vertical
      {{0, 0}, {50, 50}},        // diagonal
      {{225, 310}, {190, 320}},  // shallow, leftwards
      {{275, 310}, {310, 320}},  // shallow, rightwards
      {{3, 4}, {9, 30}},         // steep
      {{9, 30}, {3, 4}},         // steep, reversed
      {{-100, -50}, {700, 350}}, // enters and leaves the screen
      {{320, 240}, {320, -500}}, // leaves through the top
      {{639, 0}, {0, 479}},      // corner to corner
      {{-10, -10}, {-1, 500}},   // left of the screen
  };
  for (const auto& c : cases) {
    auto frame = FrameOf(0);
    DrawLine(*frame, c.a, c.b, 14);
    EXPECT_TRUE(FrameShows(*frame, IdealLine(c.a, c.b), 14, 0))
        << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
  }
}

TEST(DrawLine, ShallowLinePixelsAreExact) {
  auto frame = FrameOf(0);
  DrawLine(*frame, {0, 0}, {10, 3}, 1);
  // y = 0.3 i rounded: 0 0 1 1 1 2 2 2 2 3 3
  EXPECT_TRUE(FrameShows(*frame,
                         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                          {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}},
                         1, 0));
}

TEST(DrawLine, FarAwayEndPointsStillGiveTheRightVisiblePart) {
  auto frame = FrameOf(0);
  DrawLine(*frame, {INT_MIN / 2, 240}, {INT_MAX / 2, 240}, 2);
  EXPECT_TRUE(FrameIs(*frame, [](int, int y) { return y == 240 ? 2 : 0; }));

  // A long diagonal through the screen: one pixel per column, on the ideal line.
  frame = FrameOf(0);
  const Point a{-2000000000, -1000000000};
  const Point b{2000000000, 1000000240};
  DrawLine(*frame, a, b, 3);
  for (int x = 0; x < kW; ++x) {
    int count = 0;
    for (int y = 0; y < kH; ++y) {
      if (frame->at(x, y) == 0) continue;
      ++count;
      const double ideal = -1e9 + (static_cast<double>(x) + 2e9) * (2000000240.0 / 4e9);
      EXPECT_LE(std::abs(y - ideal), 0.5 + 1e-6) << x;
    }
    EXPECT_LE(count, 1) << x;
  }
  EXPECT_FALSE(SetPixels(*frame).empty());
}

// ---- DrawArc ----

PixelSet Shifted(const PixelSet& pixels, int dx, int dy) {
  PixelSet out;
  for (const auto& [x, y] : pixels) {
    if (OnScreen(x + dx, y + dy)) out.insert({x + dx, y + dy});
  }
  return out;
}

TEST(DrawArc, SmallCirclesHaveTheirExactShape) {
  struct Case {
    int r;
    PixelSet offsets;
  };
  const Case cases[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
      {2, {{0, 2}, {0, -2}, {2, 0}, {-2, 0}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2},
           {2, 1}, {-2, 1}, {2, -1}, {-2, -1}}},
      {3, {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3},
           {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}},
  };
  for (const auto& c : cases) {
    auto frame = FrameOf(0);
    DrawArc(*frame, {100, 100}, 0, 360, c.r, c.r, 15);
    EXPECT_TRUE(FrameShows(*frame, Shifted(c.offsets, 100, 100), 15, 0)) << "r=" << c.r;
  }
}

TEST(DrawArc, CirclesAreClosedSymmetricAndOnTheRadius) {
  for (const int r : {4, 8, 20, 45, 55, 70, 90, 200}) {
    auto frame = FrameOf(0);
    const Point c{320, 240};
    DrawArc(*frame, c, 0, 360, r, r, 15);
    const PixelSet on = SetPixels(*frame);
    for (const auto& [x, y] : on) {
      const int dx = x - c.x;
      const int dy = y - c.y;
      EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 1.0) << "r=" << r << " at " << dx << "," << dy;
      // The eight symmetries of the circle.
      for (const auto& [sx, sy] : {std::pair{dx, dy}, {-dx, dy}, {dx, -dy}, {dy, dx}}) {
        EXPECT_TRUE(on.count({c.x + sx, c.y + sy})) << "r=" << r << " missing " << sx << "," << sy;
      }
      // Closed: every pixel has two neighbours on the outline.
      int neighbours = 0;
      for (int ny = -1; ny <= 1; ++ny) {
        for (int nx = -1; nx <= 1; ++nx) neighbours += (nx || ny) && on.count({x + nx, y + ny});
      }
      EXPECT_GE(neighbours, 2) << "r=" << r << " at " << dx << "," << dy;
    }
    EXPECT_TRUE(on.count({c.x + r, c.y}) && on.count({c.x, c.y - r})) << "r=" << r;
  }
}

TEST(DrawArc, EllipseWithDifferentRadiiHasItsExactShape) {
  auto frame = FrameOf(0);
  DrawArc(*frame, {240, 280}, 0, 360, 6, 3, 14);
  const PixelSet quarter = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 1}, {6, 0}};
  PixelSet want;
  for (const auto& [x, y] : quarter) {
    for (const int sx : {1, -1}) {
      for (const int sy : {1, -1}) want.insert({240 + sx * x, 280 + sy * y});
    }
  }
  EXPECT_TRUE(FrameShows(*frame, want, 14, 0));
}

TEST(DrawArc, ArcsKeepTheirQuartersCounterclockwiseFromTheRight) {
  struct Case {
    int start, end;
    int sx, sy;  // the quarter kept: sign of x offset, sign of screen y offset
  };
  const Case cases[] = {{0, 90, 1, -1}, {90, 180, -1, -1}, {180, 270, -1, 1}, {270, 360, 1, 1}};
  const Point c{300, 200};
  auto whole = FrameOf(0);
  DrawArc(*whole, c, 0, 360, 30, 30, 5);
  for (const auto& q : cases) {
    auto frame = FrameOf(0);
    DrawArc(*frame, c, q.start, q.end, 30, 30, 5);
    EXPECT_TRUE(FrameIs(*frame, [&](int x, int y) -> std::uint8_t {
      const int dx = x - c.x;
      const int dy = y - c.y;
      const bool in_quarter = dx * q.sx >= 0 && dy * q.sy >= 0;
      return in_quarter ? whole->at(x, y) : 0;
    })) << q.start << ".." << q.end;
  }
}

TEST(DrawArc, IsClippedAtTheEdges) {
  auto reference = FrameOf(0);
  DrawArc(*reference, {300, 240}, 0, 360, 10, 7, 12);
  const PixelSet whole = SetPixels(*reference);
  for (const Point c : {Point{0, 0}, Point{639, 479}, Point{3, 477}, Point{636, 100}}) {
    auto frame = FrameOf(0);
    DrawArc(*frame, c, 0, 360, 10, 7, 12);
    EXPECT_TRUE(FrameShows(*frame, Shifted(whole, c.x - 300, c.y - 240), 12, 0)) << c.x << "," << c.y;
  }
  auto frame = FrameOf(0);
  DrawArc(*frame, {-50, -50}, 0, 360, 10, 10, 12);
  DrawArc(*frame, {320, 240}, 0, 360, kMaxRadius + 1000, kMaxRadius, 12);  // past every edge
  EXPECT_TRUE(SetPixels(*frame).empty());
}

// ---- DrawText ----

PixelSet GlyphPixels(std::uint8_t byte, Point at, int size) {
  PixelSet out;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      if (((kFont8x8[byte][static_cast<std::size_t>(row)] >> (7 - col)) & 1) == 0) continue;
      for (int dy = 0; dy < size; ++dy) {
        for (int dx = 0; dx < size; ++dx) {
          const int x = at.x + col * size + dx;
          const int y = at.y + row * size + dy;
          if (OnScreen(x, y)) out.insert({x, y});
        }
      }
    }
  }
  return out;
}

TEST(DrawText, DrawsOnlyGlyphDotsScaledAndAdvancedBySize) {
  struct Case {
    Point at;
    int size;
  };
  const std::string text = "A\x81q";  // A, Cyrillic Б, q
  for (const Case c : {Case{{10, 10}, 1}, Case{{46, 30}, 2}, Case{{20, 100}, 4}, Case{{60, 230}, 6},
                       Case{{630, 475}, 2},   // clipped at the right and bottom
                       Case{{-12, -5}, 3}}) { // clipped at the left and top
    auto frame = FrameOf(kUntouched);
    DrawText(*frame, c.at, text, c.size, 14);
    PixelSet want;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Point glyph_at{c.at.x + static_cast<int>(i) * 8 * c.size, c.at.y};
      const PixelSet glyph = GlyphPixels(static_cast<std::uint8_t>(text[i]), glyph_at, c.size);
      want.insert(glyph.begin(), glyph.end());
    }
    EXPECT_TRUE(FrameShows(*frame, want, 14, kUntouched)) << c.at.x << "," << c.at.y << " size " << c.size;
  }
}

TEST(DrawText, SizesBeyondTheRangeAreClamped) {
  auto small = FrameOf(0);
  auto one = FrameOf(0);
  DrawText(*small, {5, 5}, "W", 0, 1);
  DrawText(*one, {5, 5}, "W", 1, 1);
  EXPECT_EQ(small->pixels, one->pixels);
  auto big = FrameOf(0);
  auto ten = FrameOf(0);
  DrawText(*big, {5, 5}, "W", 50, 1);
  DrawText(*ten, {5, 5}, "W", kMaxTextSize, 1);
  EXPECT_EQ(big->pixels, ten->pixels);
}

}  // namespace
}  // namespace urok
