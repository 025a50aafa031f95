// pcpicture: a line picture of a personal computer set.
#include "graphics/graphics_program.h"
#include "pictures/pictures.h"

int main() { return urok::RunGraphicsProgram(urok::RunPcPicture); }
