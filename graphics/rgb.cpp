#include "graphics/rgb.h"

#include <array>
#include <cassert>
#include <cstring>

namespace urok {
namespace {

std::array<Rgb, 16> ShownPalette(const IndexedFrame& frame) {
  std::array<Rgb, 16> palette = kPcPalette;
  palette[0] = kPcPalette[frame.background & 15];
  return palette;
}

}  // namespace

void FrameToRgb(const IndexedFrame& frame, std::span<std::uint8_t> out) {
  assert(out.size() == kFramePixels * 3);
  const auto palette = ShownPalette(frame);
  // Two pixels at a time through a table of all 256 index pairs: each entry
  // holds the six bytes of the pair in an 8-byte word, stored whole, the two
  // extra bytes being overwritten by the next pair.
  std::array<std::uint64_t, 256> pairs;
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb a = palette[i >> 4];
    const Rgb b = palette[i & 15];
    const std::uint8_t bytes[8] = {a.r, a.g, a.b, b.r, b.g, b.b, 0, 0};
    std::memcpy(&pairs[i], bytes, 8);
  }
  const std::uint8_t* in = frame.pixels.data();
  std::uint8_t* o = out.data();
  auto pair_at = [&](std::size_t i) { return pairs[static_cast<std::size_t>((in[i] & 15) << 4 | (in[i + 1] & 15))]; };
  std::size_t i = 0;
  for (; i + 2 < kFramePixels; i += 2, o += 6) {
    const std::uint64_t word = pair_at(i);
    std::memcpy(o, &word, 8);
  }
  const std::uint64_t last = pair_at(i);
  std::memcpy(o, &last, 6);
}

void FrameToXrgb(const IndexedFrame& frame, std::span<std::uint32_t> out) {
  assert(out.size() == kFramePixels);
  const auto palette = ShownPalette(frame);
  std::array<std::uint32_t, 16> words;
  for (std::size_t i = 0; i < 16; ++i) {
    words[i] = std::uint32_t{palette[i].r} << 16 | std::uint32_t{palette[i].g} << 8 | palette[i].b;
  }
  const std::uint8_t* in = frame.pixels.data();
  for (std::size_t i = 0; i < kFramePixels; ++i) out[i] = words[in[i] & 15];
}

}  // namespace urok
