#include "screen/program.h"
#include "ticketdraw/ticketdraw.h"

int main() { return urok::RunTextProgram(urok::ticketdraw::Run); }
