// The headless display: frames stay in memory, and shots are PNG files.
#pragma once

#include <memory>
#include <string>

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

// Writes the frame as a 640x480 RGB PNG file. False when it cannot be written.
bool WritePng(const IndexedFrame& frame, const std::string& path);

}  // namespace urok
