// rings: concentric circles, until Enter.
#include "pictures/pictures.h"
#include "runtime/graphics_program.h"

int main() { return urok::RunGraphicsProgram(urok::RunRings); }
