// The six informatics test programs as constant data. Each function gives one
// program's edition: its ask-order (36 question records, first asked first),
// its title texts and its grade table. The data live for the whole program.
#pragma once

#include "testrunner/records.h"

namespace urok::editions {

Edition InfotestA();     // the bank in an order of its own
Edition InfotestB();     // B35 down to B01, then B36
Edition InfotestC();     // even-numbered records, then odd-numbered ones
Edition InfotestD();     // reworked B16 and B18, an order of its own
Edition InfotestE();     // bank order without B28, B36 asked twice
Edition Infotest2002();  // the 2002-2003 edition, eight records of its own

}  // namespace urok::editions
