// The 8x16 font of the text screen drawn in pixels: one glyph per code page
// 866 byte, sixteen rows of one byte each, the leftmost pixel in the top bit.
// The table is generated while building from the system's console font.
#pragma once

#include <array>
#include <cstdint>

namespace urok {

using Glyph8x16 = std::array<std::uint8_t, 16>;

extern const std::array<Glyph8x16, 256> kFont8x16;

}  // namespace urok
