// The browser edition's module: the programs of the page's list, started by
// name from the page. Each runs as its native main does; settings come from
// the environment the page sets up from its address (fast=1, seed=N). In a
// lab sitting the tests tell the page of each answer as it is given. The
// tests tell the page's twin what each screen shows, and ticketdraw each
// ticket drawn, as data the page renders for reading and tapping.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "editions/editions.h"
#include "pedtest/edition.h"
#include "pictures/pictures.h"
#include "runtime/graphics_program.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"
#include "ticketdraw/ticketdraw.h"
#include "urok_programs.h"
#include "web/lab_bridge.h"
#include "web/twin_bridge.h"

namespace urok::web {
namespace {

// A test's attempt goes to the page when the page is in a lab sitting; the
// page writes no journal of its own.
void TellPageOfAttempts(ProgramContext& c) {
  if (auto events = PageAttemptEvents()) c.journal = journal::Recorder(nullptr, std::move(events));
}

int Infotest(std::string_view program) {
  return RunTextProgram([program](ProgramContext& c) {
    TellPageOfAttempts(c);
    PageMeaning meaning;
    RunInformaticsTest(*c.screen, editions::EditionOf(program), &c.journal, &meaning);
  });
}

// The page's twin reads out each ticket once its number stands still.
class PageTickets final : public ticketdraw::TicketListener {
 public:
  void Drawn(const std::string& surname, int ticket) override { TellPageOfTicket(surname, ticket); }
};

// What the program's native main does, by the code that runs it.
int Run(const ProgramDescription& program) {
  switch (program.family) {
    case ProgramFamily::kInformaticsTest:
      return Infotest(program.name);
    case ProgramFamily::kPedagogyTest:
      return RunTextProgram([](ProgramContext& c) {
        TellPageOfAttempts(c);
        PageMeaning meaning;
        RunCategoryTest(*c.screen, pedagogy::Pedtest(), &c.journal, &meaning);
      });
    case ProgramFamily::kTicketDraw: {
      PageTickets tickets;
      return ticketdraw::Main(&tickets);
    }
    case ProgramFamily::kPcPicture:
      return RunGraphicsProgram([](GraphicsRun& run) { RunPcPicture(run.graph); });
    case ProgramFamily::kRings:
      // Its wait for Enter takes the page's keys (runtime/wait_for_enter.cpp).
      return RunGraphicsProgram(RunRings);
    case ProgramFamily::kReport:
      break;
  }
  return kExitUsage;
}

}  // namespace
}  // namespace urok::web

// Runs the program `name` of the page's list (the programs with a menu entry)
// to its end and returns its exit code (64 for a name that is no such program).
extern "C" EMSCRIPTEN_KEEPALIVE int urok_run(const char* name) {
  for (const urok::ProgramDescription& program : urok::kProgramTable) {
    if (program.menu && program.name == name) return urok::web::Run(program);
  }
  return urok::kExitUsage;
}

