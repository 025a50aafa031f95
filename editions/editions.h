// The six informatics test programs as constant data: each program's edition
// is its ask-order (36 question records, first asked first), its title texts,
// its grade table and school year. The data live for the whole program.
//
//   infotest_a     the bank in an order of its own
//   infotest_b     B35 down to B01, then B36
//   infotest_c     even-numbered records, then odd-numbered ones
//   infotest_d     reworked B16 and B18, an order of its own
//   infotest_e     bank order without B28, B36 asked twice
//   infotest_2002  the 2002-2003 edition, eight records of its own
#pragma once

#include <span>
#include <string_view>

#include "testrunner/records.h"

namespace urok::editions {

// All six, in the order above.
std::span<const Edition> AllEditions();

// The edition of the program named `program` (infotest_a ... infotest_2002).
// Throws std::invalid_argument for any other name.
const Edition& EditionOf(std::string_view program);

}  // namespace urok::editions
