// pedtest: the pedagogy comparison test.
#include "pedtest/edition.h"
#include "pedtest/help.h"
#include "platform/command_line.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "pedtest", urok::pedagogy::kPedtestHelp);
  // The journal goes in by address as an optional last argument; the run tests call
  // RunCategoryTest without one.
  return urok::RunTextProgram(
      [](urok::ProgramContext& c) { urok::RunCategoryTest(*c.screen, urok::pedagogy::Pedtest(), &c.journal); });
}
