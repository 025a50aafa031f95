// pcpicture: a line picture of a personal computer set.
#include "runtime/graphics_program.h"
#include "pictures/pictures.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "pcpicture"); return urok::RunGraphicsProgram(urok::RunPcPicture); }
