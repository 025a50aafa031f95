// The browser edition's devices: the page is the text display, the graphics
// display, the keyboard, the clock and the speaker. The run composition
// (runtime/) picks these when the programs are built for the web.
#pragma once

#include <memory>

#include "graphics/display.h"
#include "platform/speaker.h"
#include "screen/text_device.h"

namespace urok {
class KeyPump;
}

namespace urok::web {

// The 80x25 screen drawn on the page's canvas with the 9x16 text renderer,
// an off-screen text mirror, and the page's keys through `keys`.
std::unique_ptr<TextDevice> OpenTextDevice(KeyPump& keys);

// The 640x480 frame on the same canvas, in place of the text screen.
std::unique_ptr<GraphicsDisplay> OpenGraphicsDisplay();

// A square-wave tone through the page's Web Audio.
std::unique_ptr<Speaker> MakeSpeaker();

}  // namespace urok::web
