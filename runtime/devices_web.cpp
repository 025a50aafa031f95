// The devices of a run in a web page: the page is the text display, the
// graphics display, the keyboard and the speaker, whatever the settings say.
// A page writes no files, so there are no picture shots.
#include "devices/keys/key_pump.h"
#include "devices/web/browser.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"

namespace urok {

std::unique_ptr<TextDevice> OpenTextDevice(const Settings& /*settings*/, KeyPump& keys, std::string& /*why_not*/) {
  return web::OpenTextDevice(keys);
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

// The page's keys are the pump's own, whichever display shows.
DisplayOpener WithKeysInPump(DisplayOpener open, KeyPump& /*keys*/) { return open; }

// A page has no standard input: Enter comes from its keys.
std::unique_ptr<KeySource> StandardInputLines(int /*fd*/) { return nullptr; }

journal::Recorder OpenResults(const Settings& settings) {
  return journal::Recorder(journal::OpenJournal(settings.results));
}

}  // namespace urok
