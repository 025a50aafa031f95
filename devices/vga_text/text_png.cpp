/*
 * Renders the screen to palette indices, expands each to three RGB bytes in the same row order,
 * and returns the PNG writer's result.
 */
#include "devices/vga_text/text_png.h"

#include <memory>
#include <vector>

#include "devices/png/png_display.h"
#include "devices/vga_text/text_pixels.h"
#include "graphics/frame.h"

namespace urok {

bool WriteTextPng(const ScreenImage& image, const std::string& path) {
  auto pixels = std::make_unique<TextPixels>();
  RenderText(image, TextPhase{true, false}, *pixels);
  // 720 * 400 indices become 864000 bytes, filled exactly by the loop.
  std::vector<std::uint8_t> rgb(pixels->pixels.size() * 3);
  std::size_t i = 0;
  for (const std::uint8_t index : pixels->pixels) {
    const Rgb c = kPcPalette[index & 15];
    rgb[i++] = c.r;
    rgb[i++] = c.g;
    rgb[i++] = c.b;
  }
  return WriteRgbPng(TextPixels::kWidth, TextPixels::kHeight, rgb, path);
}

}  // namespace urok
