// The graphics frame: 640x480 colour indices and the colour that index 0 is
// shown in. Displays turn it into pixels with the standard 16-colour PC palette.
#pragma once

#include <array>
#include <cstdint>

namespace urok {

struct Rgb {
  std::uint8_t r, g, b;
};

// Levels 00/55/AA/FF, with brown as AA5500.
inline constexpr std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

struct IndexedFrame {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  std::array<std::uint8_t, kWidth * kHeight> pixels{};  // colour indices 0..15, row by row
  std::uint8_t background = 0;                          // the colour index 0 is shown in

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
  // The colour a pixel is shown in.
  Rgb shown(int x, int y) const {
    const auto index = at(x, y);
    return kPcPalette[index == 0 ? background : index];
  }
};

}  // namespace urok
