// The main of the six informatics test programs: the build names the program
// (UROK_PROGRAM, infotest_a ... infotest_2002), and its edition is found by
// that name.
#include "editions/editions.h"
#include "platform/command_line.h"
#include "runtime/program.h"
#include "testrunner/help.h"
#include "testrunner/test_run.h"

int main(int argc, char** argv) {
  urok::HandleCommandLine(argc, argv, UROK_PROGRAM, urok::kInformaticsTestHelp);
  return urok::RunTextProgram([](urok::ProgramContext& c) {
    urok::RunInformaticsTest(*c.screen, urok::editions::EditionOf(UROK_PROGRAM), &c.journal);
  });
}
