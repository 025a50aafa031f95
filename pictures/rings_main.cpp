// rings: concentric circles, until Enter.
#include <unistd.h>

#include "pictures/pictures.h"
#include "platform/exit.h"

int main() {
  return urok::RunProgram([] {
    const auto settings = urok::Settings::FromEnvironment();
    urok::ShotWriter shots(settings.shots_dir);
    urok::Graph graph(settings, shots);
    urok::RunRings(graph, STDIN_FILENO);
  });
}
