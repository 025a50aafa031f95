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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = IndexedFrame::kWidth;
  image.height = IndexedFrame::kHeight;
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace urok
