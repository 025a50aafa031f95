// The browser edition's module: all ten programs, started by name from the
// page. Each entry is what the program's native main does; settings come from
// the environment the page sets up from its address (fast=1, seed=N).
#include <emscripten.h>

#include <cstring>

#include "editions/editions.h"
#include "graphics/graphics_program.h"
#include "pedtest/edition.h"
#include "pictures/pictures.h"
#include "screen/program.h"
#include "testrunner/test_run.h"
#include "ticketdraw/ticketdraw.h"
#include "web/page.h"

namespace urok::web {
namespace {

using EditionOf = Edition (*)();

int Infotest(EditionOf edition) {
  return RunTextProgram([edition](ProgramContext& c) { RunInformaticsTest(*c.screen, edition(), &c.journal); });
}

struct Entry {
  const char* name;
  int (*run)();
};

constexpr Entry kPrograms[] = {
    {"infotest_a", [] { return Infotest(editions::InfotestA); }},
    {"infotest_b", [] { return Infotest(editions::InfotestB); }},
    {"infotest_c", [] { return Infotest(editions::InfotestC); }},
    {"infotest_d", [] { return Infotest(editions::InfotestD); }},
    {"infotest_e", [] { return Infotest(editions::InfotestE); }},
    {"infotest_2002", [] { return Infotest(editions::Infotest2002); }},
    {"pedtest",
     [] {
       return RunTextProgram(
           [](ProgramContext& c) { RunCategoryTest(*c.screen, pedagogy::Pedtest(), &c.journal); });
     }},
    {"ticketdraw", [] { return ticketdraw::Main(); }},
    {"pcpicture", [] { return RunGraphicsProgram(RunPcPicture); }},
    // No standard input in a page: Enter comes from the page's keys.
    {"rings", [] { return RunGraphicsProgram([](Graph& graph) { RunRings(graph, -1); }); }},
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

// Keeps the last screen blinking after the program has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void urok_blink(double ms) {
  urok::web::Page::Get().Blink(static_cast<std::int64_t>(ms));
}
