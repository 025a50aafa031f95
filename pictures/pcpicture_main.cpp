// pcpicture: a line picture of a personal computer set.
#include "pictures/help.h"
#include "pictures/pictures.h"
#include "platform/command_line.h"
#include "runtime/graphics_program.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "pcpicture", urok::kPcPictureHelp);
  return urok::RunGraphicsProgram([](urok::GraphicsRun& run) { urok::RunPcPicture(run.graph); });
}
