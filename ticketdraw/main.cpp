#include "platform/command_line.h"
#include "ticketdraw/ticketdraw.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "ticketdraw");
  return urok::ticketdraw::Main();
}
