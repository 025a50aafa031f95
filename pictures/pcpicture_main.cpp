// pcpicture: a line picture of a personal computer set.
#include "pictures/pictures.h"
#include "runtime/graphics_program.h"

int main() {
  return urok::RunGraphicsProgram([](urok::GraphicsRun& run) { urok::RunPcPicture(run.graph); });
}
