/*
 * Composes functions without opening anything: the opener chosen from the settings is wrapped for
 * the key pump, if given, and handed to Graph.
 */
#include "runtime/graphics_devices.h"

#include "runtime/devices.h"

namespace urok {

std::unique_ptr<Graph> MakeGraph(const Settings& settings, ShotWriter& shots, DisplayOpener open_window,
                                 KeyPump* keys) {
  DisplayOpener open = GraphicsDisplayFor(settings, std::move(open_window));
  if (keys) open = WithKeysInPump(std::move(open), *keys);
  return std::make_unique<Graph>(shots, std::move(open), SaveGraphicsShot);
}

}  // namespace urok
