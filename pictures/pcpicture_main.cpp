// pcpicture: a line picture of a personal computer set.
#include "pictures/pictures.h"
#include "platform/exit.h"

int main() {
  return urok::RunProgram([] {
    const auto settings = urok::Settings::FromEnvironment();
    urok::ShotWriter shots(settings.shots_dir);
    urok::Graph graph(settings, shots);
    urok::RunPcPicture(graph);
  });
}
