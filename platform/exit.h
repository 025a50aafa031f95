// Ending a program from deep inside a service (Ctrl-Break, a drawing call
// without graphics, input that ran out) without skipping the clean-up of the
// terminal and the displays: the service throws ProgramExit, the program's
// main catches it in RunProgram, and destructors restore everything on the way.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace urok {

struct ProgramExit {
  int code = 0;
};

// Exit codes with a meaning of their own.
inline constexpr int kExitInputEnded = 2;  // piped input ended while waiting for a line
inline constexpr int kExitBreak = 255;     // Ctrl-Break
inline constexpr int kExitOutputFailed = 74;  // standard output could not be written

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code}; }

// Writes `line` and a line end to standard output, at once. When that fails
// (a full disk, a closed stream) it says so in one line on standard error and
// ends the program with kExitOutputFailed.
void WriteOutputLine(std::string_view line);

// Runs a program body and returns its exit code: 0 when it returns normally,
// the code of a ProgramExit, and 70 after an unexpected exception (with a
// one-line message on standard error).
int RunProgram(const std::function<void()>& body);

}  // namespace urok
