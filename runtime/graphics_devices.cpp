#include "runtime/graphics_devices.h"

#ifdef __EMSCRIPTEN__
#include "web/browser.h"
#else
#include "devices/png/png_display.h"
#include "devices/window/window_display.h"
#endif

namespace urok {

DisplayOpener GraphicsDisplayFor(const Settings& settings, DisplayOpener open_window) {
#ifdef __EMSCRIPTEN__
  // In a web page the page's canvas is the display, whatever UROK_GRAPHICS says.
  (void)settings;
  (void)open_window;
  return [] { return web::OpenGraphicsDisplay(); };
#else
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
#endif
}

bool SaveGraphicsShot(const IndexedFrame& frame, const std::string& path) {
#ifdef __EMSCRIPTEN__
  // A page writes no files.
  (void)frame;
  (void)path;
  return false;
#else
  return WritePng(frame, path);
#endif
}

std::unique_ptr<Graph> MakeGraph(const Settings& settings, ShotWriter& shots, DisplayOpener open_window) {
  return std::make_unique<Graph>(shots, GraphicsDisplayFor(settings, std::move(open_window)),
                                 SaveGraphicsShot);
}

}  // namespace urok
