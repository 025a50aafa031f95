// infotest_d: the informatics control test of its edition.
#include "editions/editions.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"

int main() {
  return urok::RunTextProgram(
      [](urok::ProgramContext& c) { urok::RunInformaticsTest(*c.screen, urok::editions::InfotestD(), &c.journal); });
}
