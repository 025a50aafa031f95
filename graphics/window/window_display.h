// The graphics window: a desktop window that shows the frame and takes keys.
#pragma once

#include <memory>

#include "graphics/display.h"

namespace urok {

// Opens the window, or returns nullptr when no display can be opened.
std::unique_ptr<GraphicsDisplay> OpenWindowDisplay();

}  // namespace urok
