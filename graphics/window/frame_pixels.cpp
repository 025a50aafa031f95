#include "graphics/window/frame_pixels.h"

#include <cstring>

namespace urok {

std::array<std::uint32_t, 16> FramePalette(const IndexedFrame& frame) {
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = ToArgb(kPcPalette[i]);
  palette[0] = ToArgb(kPcPalette[frame.background & 15u]);
  return palette;
}

void FrameToArgb(const IndexedFrame& frame, void* pixels, std::size_t pitch) {
  const auto palette = FramePalette(frame);
  auto* row_bytes = static_cast<unsigned char*>(pixels);
  const std::uint8_t* src = frame.pixels.data();
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    // A local row buffer keeps the inner loop free of aliasing doubts, so the
    // compiler can keep the palette in registers; one memcpy moves it out.
    std::uint32_t row[IndexedFrame::kWidth];
    for (int x = 0; x < IndexedFrame::kWidth; ++x) row[x] = palette[src[x] & 15u];
    std::memcpy(row_bytes, row, sizeof row);
    src += IndexedFrame::kWidth;
    row_bytes += pitch;
  }
}

}  // namespace urok
