// Frames for the window's tests: every pixel differs from most of its
// neighbours, so a shifted, cropped or smoothed picture cannot pass.
#pragma once

#include <cstdint>

#include "graphics/frame.h"

namespace urok::testing {

inline IndexedFrame PatternFrame(std::uint8_t background) {
  IndexedFrame frame;
  frame.background = background;
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      frame.pixels[static_cast<std::size_t>(y * IndexedFrame::kWidth + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) % 5) % 16);
    }
  }
  return frame;
}

}  // namespace urok::testing
