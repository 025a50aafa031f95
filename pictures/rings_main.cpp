// rings: concentric circles, until Enter.
#include <unistd.h>

#include "runtime/graphics_program.h"
#include "pictures/pictures.h"

int main() {
  return urok::RunGraphicsProgram([](urok::Graph& graph) { urok::RunRings(graph, STDIN_FILENO); });
}
