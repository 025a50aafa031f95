// rings: concentric circles, until Enter.
#include <unistd.h>

#include "runtime/graphics_program.h"
#include "pictures/pictures.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "rings");
  return urok::RunGraphicsProgram([](urok::Graph& graph) { urok::RunRings(graph, STDIN_FILENO); });
}
