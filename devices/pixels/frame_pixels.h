// Colour indices to pixels of the standard PC palette, colour index 0 in the
// frame's background colour: 32-bit words for the window's texture, RGB bytes
// for PNG files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/frame.h"

namespace urok {

inline constexpr std::size_t kFramePixels =
    static_cast<std::size_t>(IndexedFrame::kWidth) * IndexedFrame::kHeight;

// 0xAARRGGBB with full alpha: the layout of an ARGB8888 texture.
constexpr std::uint32_t ToArgb(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// The 16 colours of a frame: the PC palette, with index 0 replaced by the
// frame's background colour.
std::array<Rgb, 16> ShownPalette(const IndexedFrame& frame);

// The 16 pixel values of a frame: the PC palette, with index 0 replaced by the
// frame's background colour.
std::array<std::uint32_t, 16> FramePalette(const IndexedFrame& frame);

// Writes the whole frame as ARGB8888 pixels, row after row, `pitch` bytes
// apart (at least 640 * 4). Indices are taken modulo 16. Uses byte shuffles
// where the processor has them (x86 with SSSE3), else FrameToArgbPortable.
void FrameToArgb(const IndexedFrame& frame, void* pixels, std::size_t pitch);

// The same with a plain table lookup per pixel.
void FrameToArgbPortable(const IndexedFrame& frame, void* pixels, std::size_t pitch);

// Any picture of colour indices (rows `stride` bytes apart, `width` a multiple
// of 16) as ARGB8888 pixels of `palette`, rows `pitch` bytes apart; indices
// are taken modulo 16. Byte shuffles where the processor has them, else a
// table lookup per pixel.
void IndicesToArgb(const std::uint8_t* indices, std::size_t stride, int width, int height,
                   const std::array<std::uint32_t, 16>& palette, void* pixels, std::size_t pitch);

// Three bytes per pixel, R G B, rows top to bottom. `out` holds kFramePixels * 3 bytes.
void FrameToRgb(const IndexedFrame& frame, std::span<std::uint8_t> out);

}  // namespace urok
