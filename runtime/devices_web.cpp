// The devices of a run in a web page: the page is the text display, the
// graphics display, the keyboard and the speaker, whatever the settings say.
// A page writes no files, so there are no picture shots.
#include "devices/web/browser.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"
#include "runtime/wait_for_enter.h"

namespace urok {

std::unique_ptr<TextDevice> OpenTextDevice(const Settings& /*settings*/, std::string& /*why_not*/) {
  return web::OpenTextDevice();
}

std::unique_ptr<Speaker> OpenSpeaker(const Settings& /*settings*/) { return web::MakeSpeaker(); }

// The page's canvas shows the text and the graphics in turn by itself.
DisplayOpener SameWindowGraphics(TextDevice& /*device*/) { return {}; }

decltype(TextScreenOptions::text_picture) TextPictureShots() { return nullptr; }

// The page keeps the last screen whichever way the program ended.
void KeepLastScreen(TextDevice& /*device*/, bool /*keep*/) {}

DisplayOpener GraphicsDisplayFor(const Settings& /*settings*/, DisplayOpener /*open_window*/) {
  return [] { return web::OpenGraphicsDisplay(); };
}

bool SaveGraphicsShot(const IndexedFrame& /*frame*/, const std::string& /*path*/) { return false; }

// Enter and Ctrl-C come from the page's keys: there is no standard input and
// no display descriptor to watch.
WaitEnd WaitForEnter(int /*line_fd*/, int /*key_fd*/) {
  web::WaitForEnter();
  return WaitEnd::kEnter;
}

}  // namespace urok
