// rings: concentric circles, until Enter.
#include "pictures/help.h"
#include "pictures/pictures.h"
#include "platform/command_line.h"
#include "runtime/graphics_program.h"

// Handles the command line before any graphics, then passes RunRings unwrapped because it takes a
// whole GraphicsRun.
int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "rings", urok::kRingsHelp);
  return urok::RunGraphicsProgram(urok::RunRings);
}
