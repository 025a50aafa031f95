#include "graphics/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/font8x8.h"

namespace urok {
namespace {

constexpr int kW = IndexedFrame::kWidth;
constexpr int kH = IndexedFrame::kHeight;

// Products of two coordinate differences can pass 2^63 when callers pass
// coordinates far off the screen.
__extension__ using Wide = __int128;

std::uint8_t* Row(IndexedFrame& frame, int y) { return frame.pixels.data() + static_cast<std::size_t>(y) * kW; }

void Plot(IndexedFrame& frame, long long x, long long y, std::uint8_t colour) {
  if (x < 0 || x >= kW || y < 0 || y >= kH) return;
  Row(frame, static_cast<int>(y))[x] = colour;
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

constexpr FillPattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

Rect Rect::FromCorners(int x1, int y1, int x2, int y2) {
  const auto [left, right] = std::minmax(x1, x2);
  const auto [top, bottom] = std::minmax(y1, y2);
  // The far edge is one past the last pixel; at INT_MAX (far off the screen
  // anyway) it stays at INT_MAX.
  return Rect{left, top, ClampToInt(right + 1LL), ClampToInt(bottom + 1LL)};
}

Rect Rect::Intersect(const Rect& other) const {
  return Rect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
              std::min(bottom, other.bottom)};
}

void FillRect(IndexedFrame& frame, Rect rect, const FillPattern& pattern, std::uint8_t colour) {
  const Rect r = rect.Intersect(kScreenRect);
  if (r.empty()) return;
  const auto width = static_cast<std::size_t>(r.width());
  const auto height = static_cast<std::size_t>(r.height());
  // The one colour index of every pixel of row y, or -1 for a row of mixed
  // pixels.
  const auto row_value = [&](int y) -> int {
    const std::uint8_t bits = pattern[static_cast<std::size_t>(y & 7)];
    if (bits == 0x00 || colour == 0) return 0;
    return bits == 0xFF ? colour : -1;
  };

  // A rectangle as wide as the screen is one block of memory: rows of one
  // colour throughout (solid and empty fills, colour index 0) are one memset,
  // and for a pattern its first rows are drawn and then copied on block by
  // block, since rows eight apart use the same pattern row.
  std::uint8_t* const first = Row(frame, r.top) + r.left;
  const bool whole_rows = width == static_cast<std::size_t>(kW);
  const std::size_t total = width * height;
  if (whole_rows) {
    const int value = row_value(r.top);
    bool alike = value >= 0;
    for (int y = r.top + 1; y < std::min(r.bottom, r.top + 8) && alike; ++y) alike = row_value(y) == value;
    if (alike) {
      std::memset(first, value, total);
      return;
    }
  }

  // Rows of mixed pixels are copied from blocks: the pattern row from r.left
  // on, up to eight repeats of its eight pixels.
  std::uint8_t blocks[8][64];
  const std::size_t span = std::min<std::size_t>(64, width);
  for (int row = 0; row < 8; ++row) {
    if (row_value(row) >= 0) continue;
    const std::uint8_t bits = pattern[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < span; ++k) {
      blocks[row][k] = (bits >> (7 - ((r.left + k) & 7))) & 1 ? colour : 0;
    }
  }
  const auto fill_row = [&](int y) {
    std::uint8_t* out = Row(frame, y) + r.left;
    const int value = row_value(y);
    if (value >= 0) {
      std::memset(out, value, width);
      return;
    }
    const std::uint8_t* block = blocks[y & 7];
    std::size_t x = 0;
    for (; x + 64 <= width; x += 64) std::memcpy(out + x, block, 64);
    std::memcpy(out + x, block, width - x);
  };

  if (!whole_rows) {
    for (int y = r.top; y < r.bottom; ++y) fill_row(y);
    return;
  }
  // Sixteen rows: two whole periods, 10 KB, a source that stays in the
  // first-level cache while it is copied on.
  constexpr std::size_t kBlockRows = 16;
  const std::size_t block_rows = std::min(height, kBlockRows);
  for (int y = r.top; y < r.top + static_cast<int>(block_rows); ++y) fill_row(y);
  const std::size_t block = block_rows * width;
  for (std::size_t done = block; done < total; done += block) {
    std::memcpy(first + done, first, std::min(block, total - done));
  }
}

void DrawLine(IndexedFrame& frame, Point a, Point b, std::uint8_t colour) {
  const long long dx = static_cast<long long>(b.x) - a.x;
  const long long dy = static_cast<long long>(b.y) - a.y;
  if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) >= kW || std::max(a.y, b.y) < 0 ||
      std::min(a.y, b.y) >= kH) {
    return;
  }
  // Step along the major axis one pixel at a time; the minor coordinate of
  // step i is the ideal one rounded, halves away from `a`. Written in closed
  // form, the steps can start where the line enters the screen.
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major0 = x_major ? a.x : a.y;
  const long long minor0 = x_major ? a.y : a.x;
  const long long dmajor = x_major ? dx : dy;
  const long long dminor = x_major ? dy : dx;
  const long long n = std::llabs(dmajor);
  const long long smajor = dmajor < 0 ? -1 : 1;
  const long long sminor = dminor < 0 ? -1 : 1;
  const long long major_limit = (x_major ? kW : kH) - 1;
  if (n == 0) {
    Plot(frame, a.x, a.y, colour);
    return;
  }
  // Steps whose major coordinate is on the screen.
  long long first = smajor > 0 ? -major0 : major0 - major_limit;
  long long last = smajor > 0 ? major_limit - major0 : major0;
  first = std::max(first, 0LL);
  last = std::min(last, n);
  const Wide twice_minor = 2 * static_cast<Wide>(std::llabs(dminor));
  const Wide twice_n = 2 * static_cast<Wide>(n);
  for (long long i = first; i <= last; ++i) {
    const auto offset = static_cast<long long>((twice_minor * i + n) / twice_n);
    const long long major = major0 + smajor * i;
    const long long minor = minor0 + sminor * offset;
    if (x_major) Plot(frame, major, minor, colour);
    else Plot(frame, minor, major, colour);
  }
}

namespace {

// The rounded half-height of the ellipse x^2/a^2 + y^2/b^2 = 1 at column x
// (0 <= x <= a, a > 0): the whole number nearest to b * sqrt(a^2 - x^2) / a,
// halves rounded up, found exactly with whole numbers.
long long RoundedOrdinate(long long a, long long b, long long x) {
  const long long four_q = 4 * b * b * (a * a - x * x);
  const long long d = a * a;
  auto y = static_cast<long long>(std::sqrt(static_cast<double>(four_q) / static_cast<double>(4 * d)));
  while ((2 * y + 1) * (2 * y + 1) * d <= four_q) ++y;
  while (y > 0 && (2 * y - 1) * (2 * y - 1) * d > four_q) --y;
  return y;
}

// The angle of the offset (dx, dy) (screen y downwards) in degrees 0..360,
// measured on the ellipse's parameter so that the quarters of the arc fall on
// the axes: x = rx cos t, y = ry sin t.
double ParameterAngle(long long dx, long long dy, long long rx, long long ry) {
  if (dx == 0 && dy == 0) return 0.0;
  if (dy == 0) return dx > 0 ? 0.0 : 180.0;
  if (dx == 0) return dy < 0 ? 90.0 : 270.0;
  const double up = static_cast<double>(-dy) * static_cast<double>(rx == 0 ? 1 : rx);
  const double right = static_cast<double>(dx) * static_cast<double>(ry == 0 ? 1 : ry);
  double degrees = std::atan2(up, right) * (180.0 / 3.14159265358979323846);
  if (degrees < 0) degrees += 360.0;
  // Round off the last bits so that exact directions compare as exact.
  return std::round(degrees * 1e9) / 1e9;
}

}  // namespace

void DrawArc(IndexedFrame& frame, Point centre, int start, int end, int rx, int ry,
             std::uint8_t colour) {
  const long long a = std::clamp(rx, 0, kMaxRadius);
  const long long b = std::clamp(ry, 0, kMaxRadius);
  const long long cx = centre.x;
  const long long cy = centre.y;
  if (cx + a < 0 || cx - a >= kW || cy + b < 0 || cy - b >= kH) return;

  const bool whole = end - start >= 360;
  auto plot4 = [&](long long x, long long y) {
    const long long offsets[4][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}};
    for (const auto& o : offsets) {
      if (!whole) {
        const double t = ParameterAngle(o[0], o[1], a, b);
        const bool inside = (t >= start && t <= end) || (t + 360.0 >= start && t + 360.0 <= end);
        if (!inside) continue;
      }
      Plot(frame, cx + o[0], cy + o[1], colour);
    }
  };

  if (a == 0 && b == 0) {
    plot4(0, 0);
    return;
  }
  // One pixel per column where the curve is flat and one per row where it is
  // steep; together they give a closed outline without gaps.
  if (a > 0) {
    for (long long x = 0; x <= a; ++x) plot4(x, RoundedOrdinate(a, b, x));
  }
  if (b > 0) {
    for (long long y = 0; y <= b; ++y) plot4(RoundedOrdinate(b, a, y), y);
  }
}

void DrawText(IndexedFrame& frame, Point origin, std::string_view text, int size,
              std::uint8_t colour) {
  const long long n = std::clamp(size, 1, kMaxTextSize);
  const long long cell = 8 * n;
  const long long top = origin.y;
  if (top + cell <= 0 || top >= kH) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long long left = origin.x + static_cast<long long>(i) * cell;
    if (left >= kW) break;
    if (left + cell <= 0) continue;
    const Glyph8x8& glyph = kFont8x8[static_cast<std::uint8_t>(text[i])];
    for (long long row = 0; row < 8; ++row) {
      const std::uint8_t bits = glyph[static_cast<std::size_t>(row)];
      for (long long col = 0; col < 8; ++col) {
        if (((bits >> (7 - col)) & 1) == 0) continue;
        const long long x = left + col * n;
        const long long y = top + row * n;
        FillRect(frame, Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + n),
                             static_cast<int>(y + n)},
                 kSolid, colour);
      }
    }
  }
}

}  // namespace urok
