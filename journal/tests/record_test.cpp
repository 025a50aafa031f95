#include "journal/record.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) {}
