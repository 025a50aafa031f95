// Pixel primitives on an indexed frame. Each one clips to the screen, returns
// early when nothing is visible, and then loops over the visible pixels only.
//
// Rectangles inside the service are half-open: left and top included, right
// and bottom excluded. The drawing calls take inclusive corner pairs; they are
// turned into a Rect once, by Rect::FromCorners, and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/frame.h"

namespace urok {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;   // excluded
  int bottom = 0;  // excluded

  // The rectangle whose corner pixels are (x1, y1) and (x2, y2), both
  // included, in either order.
  static Rect FromCorners(int x1, int y1, int x2, int y2);

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Intersect(const Rect& other) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect kScreenRect{0, 0, IndexedFrame::kWidth, IndexedFrame::kHeight};

// An 8x8 fill pattern, one byte per row, the leftmost pixel in the top bit.
// Patterns are anchored to the screen: pixel (x, y) uses bit 7 - x % 8 of row
// y % 8. A set bit takes the fill colour, a clear bit colour index 0.
using FillPattern = std::array<std::uint8_t, 8>;

void FillRect(IndexedFrame& frame, Rect rect, const FillPattern& pattern, std::uint8_t colour);

// Both end points included.
void DrawLine(IndexedFrame& frame, Point a, Point b, std::uint8_t colour);

// The arc of the ellipse around `centre` with radii rx, ry from angle `start`
// to angle `end`, in degrees counterclockwise from the right (90 is up). The
// angles must already be normalised: 0 <= start <= 360 and
// start <= end <= start + 360. Radii are clamped to 0..kMaxRadius.
inline constexpr int kMaxRadius = 32767;
void DrawArc(IndexedFrame& frame, Point centre, int start, int end, int rx, int ry,
             std::uint8_t colour);

// Code page 866 text in the 8x8 font with its top-left corner at `origin`,
// every dot drawn as a size x size block, characters 8 * size apart. Only the
// glyphs' dots are set. Sizes are clamped to 1..kMaxTextSize.
inline constexpr int kMaxTextSize = 10;
void DrawText(IndexedFrame& frame, Point origin, std::string_view text, int size,
              std::uint8_t colour);

}  // namespace urok
