#include "platform/exit.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace urok {

int RunProgram(const std::function<void()>& body, int* signal) {
  if (signal) *signal = 0;
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    if (signal) *signal = e.signal;
    return e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok: %s\n", e.what());
    return 70;
  }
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
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
  // Not reached for the signals that end a process by default; the shell's
  // code for the others.
  _exit(128 + signo);
}

}  // namespace urok
