// The built-in 8x8 font: one glyph per code page 866 byte, eight rows of one
// byte each, the leftmost pixel in the top bit. The table is generated while
// building from the console font of the system (see fontgen/psf_glyphs.cpp).
#pragma once

#include <array>
#include <cstdint>

namespace urok {

using Glyph8x8 = std::array<std::uint8_t, 8>;

extern const std::array<Glyph8x8, 256> kFont8x8;

}  // namespace urok
