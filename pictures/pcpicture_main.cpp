// pcpicture: a line picture of a personal computer set.
#include "runtime/graphics_program.h"
#include "pictures/pictures.h"

int main() { return urok::RunGraphicsProgram(urok::RunPcPicture); }
