// The graphics display and shots of a program run, as the settings ask.
#pragma once

#include <memory>
#include <string>

#include "graphics/graph.h"
#include "platform/settings.h"
#include "platform/shots.h"

namespace urok {

class KeyPump;

// Opens the display UROK_GRAPHICS asks for when graphics starts: frames kept
// in memory for the shots (png), the desktop window (window, and by default
// when it opens), or none (off). `open_window` opens the window; by default
// a viewer process of its own, full screen with UROK_FULLSCREEN=1.
DisplayOpener GraphicsDisplayFor(const Settings& settings, DisplayOpener open_window = {});

// Writes a graphics shot: a 640x480 PNG file in the PC palette.
bool SaveGraphicsShot(const IndexedFrame& frame, const std::string& path);

// The graphics service with the settings' display and PNG shots. While the
// display is open, `keys` (the run's key pump) reads the keys typed in it.
std::unique_ptr<Graph> MakeGraph(const Settings& settings, ShotWriter& shots, DisplayOpener open_window = {},
                                 KeyPump* keys = nullptr);

}  // namespace urok
