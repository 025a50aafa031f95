// pedtest: the pedagogy comparison test.
#include "pedtest/edition.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"

int main() {
  return urok::RunTextProgram(
      [](urok::ProgramContext& c) { urok::RunCategoryTest(*c.screen, urok::pedagogy::Pedtest(), &c.journal); });
}
