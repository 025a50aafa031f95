#include "runtime/graphics_program.h"

#include <optional>

#include "platform/exit.h"
#include "platform/shots.h"
#include "runtime/graphics_devices.h"

namespace urok {

int RunGraphicsProgram(const std::function<void(GraphicsRun&)>& flow) {
  std::optional<Settings> settings;
  if (const int code = RunProgram([&] { settings = Settings::FromEnvironment(); })) return code;
  ShotWriter shots(settings->shots_dir);
  const int code = RunProgram([&] {
    const auto graph = MakeGraph(*settings, shots);
    GraphicsRun run{*graph};
    flow(run);
  });
  return ReportLostShots(shots, code);
}

}  // namespace urok
