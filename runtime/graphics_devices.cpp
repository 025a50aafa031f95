#include "runtime/graphics_devices.h"

#include "devices/png/png_display.h"
#include "devices/window/window_display.h"

namespace urok {

DisplayOpener GraphicsDisplayFor(const Settings& settings, DisplayOpener open_window) {
  switch (settings.graphics) {
    case GraphicsMode::kOff:
      return {};
    case GraphicsMode::kPng:
      return [] { return std::unique_ptr<GraphicsDisplay>(std::make_unique<PngDisplay>()); };
    case GraphicsMode::kAuto:
    case GraphicsMode::kWindow:
      break;
  }
  if (open_window) return open_window;
  return [fullscreen = settings.fullscreen] {
    WindowOptions options;
    options.fullscreen = fullscreen;
    return OpenWindowDisplay(options);
  };
}

bool SaveGraphicsShot(const IndexedFrame& frame, const std::string& path) { return WritePng(frame, path); }

std::unique_ptr<Graph> MakeGraph(const Settings& settings, ShotWriter& shots, DisplayOpener open_window) {
  return std::make_unique<Graph>(shots, GraphicsDisplayFor(settings, std::move(open_window)),
                                 SaveGraphicsShot);
}

}  // namespace urok
