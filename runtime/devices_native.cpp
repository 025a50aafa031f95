// The devices of a native run: the terminal, the desktop window, the headless
// dump, PNG files and the sound plugin.
#include <unistd.h>

#include "devices/dump/dump_device.h"
#include "devices/keys/key_pump.h"
#include "devices/keys/key_sources.h"
#include "devices/png/png_display.h"
#include "devices/terminal/terminal_device.h"
#include "devices/vga_text/text_png.h"
#include "devices/window/window_display.h"
#include "devices/window/window_text_device.h"
#include "journal/http_events.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"

namespace urok {

// Unset: the terminal when standard input and output are terminals (the dump
// when the terminal cannot place the cursor), otherwise a desktop window when
// one opens, otherwise the headless dump. UROK_TEXT=window insists on the
// window.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings, KeyPump& keys, std::string& why_not) {
  if (settings.text == TextMode::kWindow) return OpenWindowTextDevice(settings, keys, &why_not);
  if (settings.text == TextMode::kTerminal ||
      (settings.text == TextMode::kAuto && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))) {
    if (auto terminal = OpenTerminalDevice(settings, keys)) return terminal;
  } else if (settings.text == TextMode::kAuto) {
    // Started without a terminal (from a menu, a file manager): a window.
    if (auto window = OpenWindowTextDevice(settings, keys)) return window;
  }
  auto dump = std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO, &keys);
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

namespace {

// A graphics display whose key pipe the run's pump reads while it is open.
class KeysInPump final : public GraphicsDisplay {
 public:
  KeysInPump(std::unique_ptr<GraphicsDisplay> display, KeyPump& pump)
      : display_(std::move(display)), keys_(display_->InputFd()), registration_(pump, keys_) {}
  ~KeysInPump() override { registration_.Reset(); }

  void Present(const IndexedFrame& frame) override { display_->Present(frame); }
  int InputFd() const override { return display_->InputFd(); }
  bool Lost() override { return display_->Lost(); }
  void Close() override {
    registration_.Reset();  // before its descriptor closes
    display_->Close();
  }
  void Leave() override { display_->Leave(); }

 private:
  std::unique_ptr<GraphicsDisplay> display_;
  KeyPipe keys_;
  KeySourceRegistration registration_;
};

}  // namespace

DisplayOpener WithKeysInPump(DisplayOpener open, KeyPump& keys) {
  if (!open) return open;
  return [open = std::move(open), &keys]() -> std::unique_ptr<GraphicsDisplay> {
    auto display = open();
    if (!display || display->InputFd() < 0) return display;
    return std::make_unique<KeysInPump>(std::move(display), keys);
  };
}

std::unique_ptr<KeySource> StandardInputLines(int fd) { return std::make_unique<LineEnds>(fd); }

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

journal::Recorder OpenResults(const Settings& settings) { return journal::OpenRecorder(settings.results); }

}  // namespace urok
