#include "runtime/graphics_devices.h"

namespace urok {

std::unique_ptr<Graph> MakeGraph(const Settings& settings, ShotWriter& shots, DisplayOpener open_window) {
  return std::make_unique<Graph>(shots, GraphicsDisplayFor(settings, std::move(open_window)),
                                 SaveGraphicsShot);
}

}  // namespace urok
