// A program run of the graphics-only programs: settings, shots, the Graph
// service on the display the settings ask for, and the wait for Enter. The
// program's main hands its flow over and gets the exit code.
#pragma once

#include <functional>

#include <unistd.h>

#include "graphics/graph.h"
#include "runtime/wait_for_enter.h"

namespace urok {

class KeyPump;

// What a graphics program's flow is handed.
struct GraphicsRun {
  Graph& graph;
  // Where typed lines come from: standard input.
  int line_fd = STDIN_FILENO;
  // The run's key pump, which reads the keys of the graphics display while it
  // is open; nullptr: standard input alone.
  KeyPump* keys = nullptr;

  // Waits for Enter on standard input or in the graphics display (see
  // WaitForEnter in runtime/wait_for_enter.h): Ctrl-C ends the program with
  // exit code 255.
  WaitEnd WaitForEnter() const { return urok::WaitForEnter(keys, line_fd); }
};

// Reads the settings (an invalid one ends the run with kExitBadSetting before
// anything is drawn), runs `flow` with the graphics service, and returns 0 or
// the code the flow ended with; lost shots are reported at the end.
int RunGraphicsProgram(const std::function<void(GraphicsRun&)>& flow);

}  // namespace urok
