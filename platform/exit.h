// Ending a program from deep inside a service (Ctrl-Break, a drawing call
// without graphics, input that ran out, a signal) without skipping the
// clean-up of the terminal and the displays: the service throws ProgramExit,
// the program's main catches it in RunProgram, and destructors restore
// everything on the way.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace urok {

struct ProgramExit {
  int code = 0;
  int signal = 0;  // not 0: the program ends because of this signal
};

// Exit codes with a meaning of their own; --help lists them by these names
// (programs.cmake), so a code changed here changes there too.
inline constexpr int kExitSuccess = 0;        // a normal end
inline constexpr int kExitNotDrawn = 1;       // a picture could not be shown (no graphics, or its window went away)
inline constexpr int kExitNoWindow = 1;       // the window UROK_TEXT asks for cannot open
inline constexpr int kExitInputEnded = 2;     // piped input ended while waiting for a line
inline constexpr int kExitUsage = 64;         // an argument or a setting that cannot be used
inline constexpr int kExitNoInput = 66;       // an input file (a results journal) cannot be opened
inline constexpr int kExitSoftware = 70;      // an unexpected exception: a fault of the program itself
inline constexpr int kExitCantCreate = 73;    // an output file (a report page) cannot be written
inline constexpr int kExitOutputFailed = 74;  // the screen, a message or a shot could not be written
inline constexpr int kExitBySignal = 128;     // plus N: ended by signal N, as the shell shows it
inline constexpr int kExitBreak = 255;        // Ctrl-Break

// The program's output to standard output was lost (`error` is the errno of
// the failed write, 0 if unknown): says so in one line on standard error and
// returns the exit code to end with. A normal end (0) and an end of input (2)
// become kExitOutputFailed; codes of Ctrl-Break, signals and other failures
// stay, since they already say the run did not end well.
int ReportOutputFailure(int code, int error);

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code}; }
// Ends the program because of signal `signo`: the clean-up runs as on any
// other way out, then the process ends by that signal (EndProcessBySignal),
// so that whoever started it sees it killed by the signal. The exit code,
// where one is needed, is the shell's 128 + signo.
[[noreturn]] inline void EndProgramBySignal(int signo) { throw ProgramExit{kExitBySignal + signo, signo}; }

// Writes `line` and a line end to standard output, at once. When that fails
// (a full disk, a closed stream) it says so in one line on standard error and
// ends the program with kExitOutputFailed.
void WriteOutputLine(std::string_view line);

// Runs a program body and returns its exit code: 0 when it returns normally,
// the code of a ProgramExit, and kExitSoftware after an unexpected exception (with a
// one-line message on standard error). `signal`, when given, receives the
// signal the program ended by, or 0. Closed standard streams are held first
// (platform/std_streams.h); what the body wrote through stdio to standard
// output is flushed at the end, and a failure there is reported as above.
int RunProgram(const std::function<void()>& body, int* signal = nullptr);

// Ends the process by `signo` with the signal's default action, as if it had
// not been caught: for after the clean-up. Buffered output is flushed first;
// no core file is written (the clean-up already ran, there is nothing left to
// look at).
[[noreturn]] void EndProcessBySignal(int signo);

}  // namespace urok
