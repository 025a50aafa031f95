// Ending a program from deep inside a service (Ctrl-Break, a drawing call
// without graphics, input that ran out) without skipping the clean-up of the
// terminal and the displays: the service throws ProgramExit, the program's
// main catches it in RunProgram, and destructors restore everything on the way.
#pragma once

#include <exception>
#include <functional>

namespace urok {

struct ProgramExit {
  int code = 0;
};

// Exit codes with a meaning of their own.
inline constexpr int kExitInputEnded = 2;  // piped input ended while waiting for a line
inline constexpr int kExitBreak = 255;     // Ctrl-Break
inline constexpr int kExitOutputFailed = 74;  // the screen or a message could not be written

// The program's output to standard output was lost (`error` is the errno of
// the failed write, 0 if unknown): says so in one line on standard error and
// returns the exit code to end with. A normal end (0) and an end of input (2)
// become kExitOutputFailed; codes of Ctrl-Break, signals and other failures
// stay, since they already say the run did not end well.
int ReportOutputFailure(int code, int error);

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code}; }

// Runs a program body and returns its exit code: 0 when it returns normally,
// the code of a ProgramExit, and 70 after an unexpected exception (with a
// one-line message on standard error). Closed standard streams are held first
// (platform/std_streams.h); what the body wrote through stdio to standard
// output is flushed at the end, and a failure there is reported as above.
int RunProgram(const std::function<void()>& body);

}  // namespace urok
