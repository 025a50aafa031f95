// The pedagogy test as a category test edition: the bank's records in its
// ask-order, its title page and the texts and constants of its result screen.
#pragma once

#include "testrunner/records.h"

namespace urok::pedagogy {

CategoryEdition Pedtest();

}  // namespace urok::pedagogy
