/*
 * Returns no device for any settings, so OpenTextDevice uses the dump.
 */
#include "screen/terminal_device.h"

namespace urok {

std::unique_ptr<TextDevice> OpenTerminalDevice(const Settings&) { return nullptr; }

}  // namespace urok
