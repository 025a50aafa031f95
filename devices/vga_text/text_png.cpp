#include "devices/vga_text/text_png.h"

#include <png.h>

#include <memory>
#include <vector>

#include "devices/vga_text/text_pixels.h"
#include "graphics/frame.h"

namespace urok {

bool WriteTextPng(const ScreenImage& image, const std::string& path) {
  auto pixels = std::make_unique<TextPixels>();
  RenderText(image, TextPhase{true, false}, *pixels);
  std::vector<std::uint8_t> rgb(pixels->pixels.size() * 3);
  std::size_t i = 0;
  for (const std::uint8_t index : pixels->pixels) {
    const Rgb c = kPcPalette[index & 15];
    rgb[i++] = c.r;
    rgb[i++] = c.g;
    rgb[i++] = c.b;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = TextPixels::kWidth;
  png.height = TextPixels::kHeight;
  png.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

}  // namespace urok
