#include "runtime/graphics_program.h"

#include <optional>

#include "platform/exit.h"
#include "platform/shots.h"

namespace urok {

int RunGraphicsProgram(const std::function<void(Graph&)>& flow) {
  std::optional<Settings> settings;
  if (const int code = RunProgram([&] { settings = Settings::FromEnvironment(); })) return code;
  ShotWriter shots(settings->shots_dir);
  const int code = RunProgram([&] {
    Graph graph(*settings, shots);
    flow(graph);
  });
  return ReportLostShots(shots, code);
}

}  // namespace urok
