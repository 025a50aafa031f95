// Whole-frame checks for the pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "graphics/frame.h"

namespace urok::testing_support {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the frame must be expected(x, y); the first misses are listed.
inline ::testing::AssertionResult FrameIs(const IndexedFrame& frame,
                                          const std::function<std::uint8_t(int, int)>& expected) {
  std::ostringstream misses;
  int count = 0;
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      const int want = expected(x, y);
      const int got = frame.at(x, y);
      if (want == got) continue;
      if (++count <= 8) misses << " (" << x << "," << y << ") is " << got << " not " << want << ";";
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ:" << misses.str();
}

// The pixels in `on` have `colour`, all others `rest`.
inline ::testing::AssertionResult FrameShows(const IndexedFrame& frame, const PixelSet& on,
                                             std::uint8_t colour, std::uint8_t rest) {
  return FrameIs(frame, [&](int x, int y) { return on.count({x, y}) ? colour : rest; });
}

// The set pixels of a frame (index not 0).
inline PixelSet SetPixels(const IndexedFrame& frame) {
  PixelSet out;
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      if (frame.at(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

}  // namespace urok::testing_support
