/*
 * Runs a program body so that a ProgramExit thrown at any depth comes back as an exit code, and
 * handles lost output and ending by a signal. RunProgram does not raise the signal itself: it
 * hands the number back, so that EndProcessBySignal can be called after the clean-up.
 */
#include "platform/exit.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/std_streams.h"

namespace urok {

void WriteOutputLine(std::string_view line) {
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  if (written) return;
  EndProgram(ReportOutputFailure(0, errno));
}

int ReportOutputFailure(int code, int error) {
  if (error != 0) {
    std::fprintf(stderr, "urok: writing to standard output failed: %s\n", std::strerror(error));
  } else {
    std::fputs("urok: writing to standard output failed\n", stderr);
  }
  return code == 0 || code == kExitInputEnded ? kExitOutputFailed : code;
}

int RunProgram(const std::function<void()>& body, int* signal) {
  HoldStandardStreams();
  if (signal) *signal = 0;
  int code = 0;
  try {
    body();
  } catch (const ProgramExit& e) {
    if (signal) *signal = e.signal;
    code = e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok: %s\n", e.what());
    code = kExitSoftware;
  }
  // ferror may tell of an earlier failed write while this flush succeeds; errno then stays 0 and
  // the report names no cause instead of a wrong one.
  errno = 0;
  // A failure already reported (WriteOutputLine) is not reported twice.
  if (code != kExitOutputFailed && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    const int error = errno;
    std::clearerr(stdout);
    code = ReportOutputFailure(code, error);
  }
  return code;
}

void EndProcessBySignal(int signo) {
  std::fflush(nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  // A blocked signal would only become pending in raise, and the process would end through _exit
  // below, with a code instead of the signal.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  // Not reached for the signals that end a process by default; the shell's
  // code for the others.
  _exit(128 + signo);
}

}  // namespace urok
