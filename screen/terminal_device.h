// The terminal display: the 80x25 screen drawn in the terminal the program runs
// in, keys read from it in raw mode.
#pragma once

#include <memory>

#include "platform/settings.h"
#include "screen/text_device.h"

namespace urok {

// Opens the terminal on standard input and output, or returns nullptr when
// they are not both terminals.
std::unique_ptr<TextDevice> OpenTerminalDevice(const Settings& settings);

}  // namespace urok
