#include "devices/png/png_display.h"

#include <png.h>

#include <vector>

#include "devices/pixels/frame_pixels.h"

namespace urok {

void PngDisplay::Present(const IndexedFrame& frame) {
  if (!last_) last_ = std::make_unique<IndexedFrame>();
  *last_ = frame;
  ++presents_;
}

bool WritePng(const IndexedFrame& frame, const std::string& path) {
  std::vector<std::uint8_t> rgb(kFramePixels * 3);
  FrameToRgb(frame, rgb);
  return WriteRgbPng(IndexedFrame::kWidth, IndexedFrame::kHeight, rgb, path);
}

bool WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace urok
