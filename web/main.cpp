// The browser edition's module: all ten programs, started by name from the
// page. Each entry is what the program's native main does; settings come from
// the environment the page sets up from its address (fast=1, seed=N).
#include <emscripten.h>

#include <cstring>

#include "editions/editions.h"
#include "pedtest/edition.h"
#include "pictures/pictures.h"
#include "runtime/graphics_program.h"
#include "runtime/program.h"
#include "testrunner/test_run.h"
#include "ticketdraw/ticketdraw.h"

namespace urok::web {
namespace {

int Infotest(const char* program) {
  return RunTextProgram([program](ProgramContext& c) {
    RunInformaticsTest(*c.screen, editions::EditionOf(program), &c.journal);
  });
}

struct Entry {
  const char* name;
  int (*run)();
};

constexpr Entry kPrograms[] = {
    {"infotest_a", [] { return Infotest("infotest_a"); }},
    {"infotest_b", [] { return Infotest("infotest_b"); }},
    {"infotest_c", [] { return Infotest("infotest_c"); }},
    {"infotest_d", [] { return Infotest("infotest_d"); }},
    {"infotest_e", [] { return Infotest("infotest_e"); }},
    {"infotest_2002", [] { return Infotest("infotest_2002"); }},
    {"pedtest",
     [] {
       return RunTextProgram(
           [](ProgramContext& c) { RunCategoryTest(*c.screen, pedagogy::Pedtest(), &c.journal); });
     }},
    {"ticketdraw", [] { return ticketdraw::Main(); }},
    {"pcpicture", [] { return RunGraphicsProgram([](GraphicsRun& run) { RunPcPicture(run.graph); }); }},
    // Its wait for Enter takes the page's keys (runtime/wait_for_enter.cpp).
    {"rings", [] { return RunGraphicsProgram(RunRings); }},
};

}  // namespace
}  // namespace urok::web

// Runs the program `name` to its end and returns its exit code (64 for a name
// that is no program).
extern "C" EMSCRIPTEN_KEEPALIVE int urok_run(const char* name) {
  for (const auto& entry : urok::web::kPrograms) {
    if (std::strcmp(entry.name, name) == 0) return entry.run();
  }
  return 64;
}

