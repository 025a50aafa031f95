/*
 * Offers no window: each call returns null, as for a missing display.
 */
#include "graphics/window/window_display.h"

namespace urok {

std::unique_ptr<GraphicsDisplay> OpenWindowDisplay() { return nullptr; }

}  // namespace urok
