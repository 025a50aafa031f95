// The devices a run can have in this build. Natively: the terminal, the
// desktop window, the headless dump, PNG files and the sound plugin
// (devices_native.cpp); in a web page: the page (devices_web.cpp). CMake
// compiles one of the two, so the run's composition (program.cpp,
// graphics_devices.cpp) is the same code in both.
#pragma once

#include <memory>
#include <string>

#include "graphics/graph.h"
#include "journal/recorder.h"
#include "platform/settings.h"
#include "platform/speaker.h"
#include "screen/text_device.h"
#include "screen/text_screen.h"

namespace urok {

class KeyPump;
class KeySource;

// The text display the settings ask for (see "Which display" in the README),
// or nullptr with the reason in why_not when UROK_TEXT=window cannot open.
// Its keys and signals go through `keys`.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings, KeyPump& keys, std::string& why_not);

// The speaker of the run.
std::unique_ptr<Speaker> OpenSpeaker(const Settings& settings);

// Opens the graphics face of the window `device` shows the text in; empty
// when the text is not in a window.
DisplayOpener SameWindowGraphics(TextDevice& device);

// The picture shots of the text screen (nullptr: none are written).
decltype(TextScreenOptions::text_picture) TextPictureShots();

// Opens what `open` opens, and while it is open `keys` reads the keys typed in
// it (a window of its own).
DisplayOpener WithKeysInPump(DisplayOpener open, KeyPump& keys);

// The line ends of a standard input in its own line mode, as a source of
// keys; nullptr where there is none.
std::unique_ptr<KeySource> StandardInputLines(int fd);

// What the run records for UROK_RESULTS: natively a journal file, or for an
// http:// or https:// URL every answer sent to the lab sitting there; in a
// web page the journal as the page has it.
journal::Recorder OpenResults(const Settings& settings);

// Whether the last screen stays up after the program (a window at a normal
// end); displays that keep it anyway ignore this.
void KeepLastScreen(TextDevice& device, bool keep);

}  // namespace urok
