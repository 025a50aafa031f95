/*
 * Reads the settings and runs the flow as two separate RunProgram steps, the first ending the run
 * on failure. The pump outlives the graph using it, and the shots outlive both for the final
 * report.
 */
#include "runtime/graphics_program.h"

#include <optional>

#include "devices/keys/key_pump.h"
#include "platform/exit.h"
#include "platform/shots.h"
#include "runtime/graphics_devices.h"

namespace urok {

int RunGraphicsProgram(const std::function<void(GraphicsRun&)>& flow) {
  std::optional<Settings> settings;
  if (const int code = RunProgram([&] { settings = Settings::FromEnvironment(); })) return code;
  ShotWriter shots(settings->shots_dir);
  const int code = RunProgram([&] {
    KeyPump keys;
    const auto graph = MakeGraph(*settings, shots, {}, &keys);
    GraphicsRun run{*graph, STDIN_FILENO, &keys};
    flow(run);
  });
  return ReportLostShots(shots, code);
}

}  // namespace urok
