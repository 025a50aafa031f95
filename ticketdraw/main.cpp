#include "ticketdraw/ticketdraw.h"

int main() { return urok::ticketdraw::Main(); }
