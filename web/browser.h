// The browser edition's devices: the page is the text display, the graphics
// display, the keyboard, the clock and the speaker. The run composition picks
// these when the programs are built for the web.
#pragma once

#include <memory>

#include "platform/speaker.h"
#include "screen/text_device.h"

namespace urok::web {

// The 80x25 screen drawn on the page's canvas with the 9x16 text renderer,
// keys from the page's keyboard events, and an off-screen text mirror.
std::unique_ptr<TextDevice> OpenTextDevice();

// A square-wave tone through the page's Web Audio.
std::unique_ptr<Speaker> MakeSpeaker();

}  // namespace urok::web
