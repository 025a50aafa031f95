// A text screen saved as a picture: the 720x400 rendering the window shows,
// blinking cells in the phase that shows them, no cursor.
#pragma once

#include <string>

#include "screen/text_device.h"

namespace urok {

// Writes the screen as a 720x400 RGB PNG file. False when it cannot be written.
bool WriteTextPng(const ScreenImage& image, const std::string& path);

}  // namespace urok
