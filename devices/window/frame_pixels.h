// Colour indices to 32-bit pixels for the window's texture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/frame.h"

namespace urok {

// 0xAARRGGBB with full alpha: the layout of an ARGB8888 texture.
constexpr std::uint32_t ToArgb(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// The 16 pixel values of a frame: the PC palette, with index 0 replaced by the
// frame's background colour.
std::array<std::uint32_t, 16> FramePalette(const IndexedFrame& frame);

// Writes the whole frame as ARGB8888 pixels, row after row, `pitch` bytes
// apart (at least 640 * 4). Indices are taken modulo 16. Uses byte shuffles
// where the processor has them (x86 with SSSE3), else FrameToArgbPortable.
void FrameToArgb(const IndexedFrame& frame, void* pixels, std::size_t pitch);

// The same with a plain table lookup per pixel.
void FrameToArgbPortable(const IndexedFrame& frame, void* pixels, std::size_t pitch);

}  // namespace urok
