// Ctrl-C from the terminal while a program waits on its standard input.
//
// A program that reads its standard input in the terminal's own line mode
// (rings) gets the terminal's Ctrl-C as SIGINT. While a BreakSignal lives,
// SIGINT does not kill the process: its handler only sets a flag and writes a
// byte into a pipe, which the waiting loop polls next to its inputs and turns
// into the program's ordinary Ctrl-Break end. The flag is what Take() looks
// at, so checking for a break costs no system call. The terminal's settings are not touched.
#pragma once

#include <signal.h>

namespace urok {

class BreakSignal {
 public:
  // Catches SIGINT, unless it is ignored (a job started in the background
  // with SIGINT ignored keeps ignoring it). At most one lives at a time.
  BreakSignal();
  // Puts the previous handling of SIGINT back.
  ~BreakSignal();
  BreakSignal(const BreakSignal&) = delete;
  BreakSignal& operator=(const BreakSignal&) = delete;

  // Readable once SIGINT has come; -1 when SIGINT is not caught.
  int fd() const { return pipe_[0]; }
  // True when SIGINT came since the last call (a load, no system call);
  // then empties the pipe.
  bool Take();
  // True when SIGINT came and has not been taken yet; takes nothing.
  bool pending() const;

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace urok
