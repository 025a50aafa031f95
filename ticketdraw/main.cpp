/*
 * Handles the command line first, then runs the draw, whose result becomes the exit status.
 */
#include "platform/command_line.h"
#include "ticketdraw/help.h"
#include "ticketdraw/ticketdraw.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "ticketdraw", urok::ticketdraw::kHelp);
  return urok::ticketdraw::Main();
}
