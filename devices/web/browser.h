// The browser edition's devices: the page is the text display, the graphics
// display, the keyboard, the clock and the speaker. The run composition
// (runtime/) picks these when the programs are built for the web.
#pragma once

#include <memory>

#include "graphics/display.h"
#include "platform/speaker.h"
#include "screen/text_device.h"

namespace urok::web {

// The 80x25 screen drawn on the page's canvas with the 9x16 text renderer,
// keys from the page's keyboard events, and an off-screen text mirror.
std::unique_ptr<TextDevice> OpenTextDevice();

// The 640x480 frame on the same canvas, in place of the text screen.
std::unique_ptr<GraphicsDisplay> OpenGraphicsDisplay();

// Waits for Enter among the page's keys, letting the browser run meanwhile;
// Ctrl-C (the page's Stop button too) ends the program with exit code 255.
void WaitForEnter();

// A square-wave tone through the page's Web Audio.
std::unique_ptr<Speaker> MakeSpeaker();

}  // namespace urok::web
