// The devices of a native run: the terminal, the desktop window, the headless
// dump, PNG files and the sound plugin.
#include <unistd.h>

#include "devices/dump/dump_device.h"
#include "devices/png/png_display.h"
#include "devices/terminal/terminal_device.h"
#include "devices/vga_text/text_png.h"
#include "devices/window/window_display.h"
#include "devices/window/window_text_device.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"

namespace urok {

// Unset: the terminal when standard input and output are terminals (the dump
// when the terminal cannot place the cursor), otherwise a desktop window when
// one opens, otherwise the headless dump. UROK_TEXT=window insists on the
// window.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings, std::string& why_not) {
  if (settings.text == TextMode::kWindow) return OpenWindowTextDevice(settings, &why_not);
  if (settings.text == TextMode::kTerminal ||
      (settings.text == TextMode::kAuto && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))) {
    if (auto terminal = OpenTerminalDevice(settings)) return terminal;
  } else if (settings.text == TextMode::kAuto) {
    // Started without a terminal (from a menu, a file manager): a window.
    if (auto window = OpenWindowTextDevice(settings)) return window;
  }
  auto dump = std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO);
  dump->CatchSignals();
  return dump;
}

std::unique_ptr<Speaker> OpenSpeaker(const Settings& settings) { return MakeSpeaker(settings); }

DisplayOpener SameWindowGraphics(TextDevice& device) {
  auto* window = dynamic_cast<WindowTextDevice*>(&device);
  if (!window) return {};
  return [window] { return window->session().Graphics(); };
}

decltype(TextScreenOptions::text_picture) TextPictureShots() { return WriteTextPng; }

void KeepLastScreen(TextDevice& device, bool keep) {
  if (auto* window = dynamic_cast<WindowTextDevice*>(&device)) window->KeepLastScreen(keep);
}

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

}  // namespace urok
