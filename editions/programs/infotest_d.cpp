// infotest_d: the informatics control test of its edition.
#include "editions/editions.h"
#include "platform/command_line.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, "infotest_d");
  return urok::RunTextProgram(
      [](urok::ProgramContext& c) { urok::RunInformaticsTest(*c.screen, urok::editions::InfotestD(), &c.journal); });
}
