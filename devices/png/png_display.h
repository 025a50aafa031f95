// The headless display: frames stay in memory, and shots are PNG files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/display.h"

namespace urok {

class PngDisplay final : public GraphicsDisplay {
 public:
  void Present(const IndexedFrame& frame) override;
  int presents() const { return presents_; }
  // The frame of the last Present, or nullptr before the first.
  const IndexedFrame* last() const { return last_.get(); }

 private:
  std::unique_ptr<IndexedFrame> last_;
  int presents_ = 0;
};

// The shared libpng that the PNG writers open on their first file; the
// programs do not link it, so a run without picture shots never loads it.
extern const char* const kPngLibrary;

// Writes the frame as a 640x480 RGB PNG file. False when it cannot be written.
bool WritePng(const IndexedFrame& frame, const std::string& path);

// Writes `rgb` (width x height pixels, three bytes each, row by row) as a PNG
// file. False when it cannot be written.
bool WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, const std::string& path);

}  // namespace urok
