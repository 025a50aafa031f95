// A program run of the graphics-only programs: settings, shots and the Graph
// service. The program's main hands its flow over and gets the exit code.
#pragma once

#include <functional>

#include "graphics/graph.h"

namespace urok {

// Reads the settings (an invalid one ends the run with kExitBadSetting before
// anything is drawn), runs `flow` with the graphics service, and returns 0 or
// the code the flow ended with; lost shots are reported at the end.
int RunGraphicsProgram(const std::function<void(Graph&)>& flow);

}  // namespace urok
