// Turning the indexed frame into pixels of the PC palette, colour index 0 in
// the frame's background colour.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/frame.h"

namespace urok {

inline constexpr std::size_t kFramePixels =
    static_cast<std::size_t>(IndexedFrame::kWidth) * IndexedFrame::kHeight;

// Three bytes per pixel, R G B, rows top to bottom. `out` holds kFramePixels * 3 bytes.
void FrameToRgb(const IndexedFrame& frame, std::span<std::uint8_t> out);

// One 0x00RRGGBB word per pixel. `out` holds kFramePixels words.
void FrameToXrgb(const IndexedFrame& frame, std::span<std::uint32_t> out);

}  // namespace urok
