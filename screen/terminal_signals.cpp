#include "screen/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace urok {
namespace {

// Signals the main flow takes: a break from outside, ends, suspend and
// continue, and window size changes.
constexpr std::array kNoted = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
// Signals after which the program cannot go on.
constexpr std::array kFatal = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int g_wake[2] = {-1, -1};
std::atomic<std::uint64_t> g_pending{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
struct sigaction g_old[NSIG];
bool g_installed = false;

// The emergency restore, prepared in advance.
struct Emergency {
  volatile sig_atomic_t armed = 0;
  int mode_fd = -1;
  int out_fd = -1;
  termios saved{};
  char bytes[128]{};
  std::size_t length = 0;
};
Emergency g_emergency;
bool g_atexit_registered = false;

bool IsEnding(int signo) { return signo == SIGTERM || signo == SIGHUP || signo == SIGQUIT; }

void OnNoted(int signo) {
  const int saved_errno = errno;
  const std::uint64_t bit = SignalWatch::Bit(signo);
  const std::uint64_t before = g_pending.fetch_or(bit);
  if (IsEnding(signo) && (before & bit)) {
    // A second ending signal before the main flow took the first: the program
    // is not listening, so end here.
    EmergencyRestore();
    signal(signo, SIG_DFL);
    raise(signo);
  }
  const char byte = 1;
  if (g_wake[1] >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);
  }
  errno = saved_errno;
}

void OnFatal(int signo) {
  EmergencyRestore();
  // Hand the signal to whoever had it before (the default action, or a
  // sanitizer's report), raised again once this handler returns.
  sigaction(signo, &g_old[signo], nullptr);
  raise(signo);
}

void AtExit() { EmergencyRestore(); }

}  // namespace

void ArmEmergencyRestore(int mode_fd, int out_fd, const termios& saved, std::string_view bytes) {
  g_emergency.armed = 0;
  g_emergency.mode_fd = mode_fd;
  g_emergency.out_fd = out_fd;
  g_emergency.saved = saved;
  g_emergency.length = std::min(bytes.size(), sizeof g_emergency.bytes);
  std::memcpy(g_emergency.bytes, bytes.data(), g_emergency.length);
  g_emergency.armed = 1;
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(AtExit);
  }
}

void DisarmEmergencyRestore() { g_emergency.armed = 0; }

void EmergencyRestore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  const char* p = g_emergency.bytes;
  std::size_t left = g_emergency.length;
  while (left > 0) {
    const ssize_t n = write(g_emergency.out_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  tcsetattr(g_emergency.mode_fd, TCSANOW, &g_emergency.saved);
}

SignalWatch::SignalWatch() {
  if (g_installed) return;  // one watch per process; a second one shares it
  owner_ = true;
  if (pipe(g_wake) == 0) {
    for (const int fd : g_wake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  g_pending = 0;
  struct sigaction noted {};
  noted.sa_handler = OnNoted;
  sigemptyset(&noted.sa_mask);
  noted.sa_flags = SA_RESTART;  // writes and reads go on; poll() still wakes
  for (const int signo : kNoted) sigaction(signo, &noted, &g_old[signo]);
  struct sigaction fatal {};
  fatal.sa_handler = OnFatal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = 0;
  for (const int signo : kFatal) sigaction(signo, &fatal, &g_old[signo]);
  g_installed = true;
}

SignalWatch::~SignalWatch() {
  if (!owner_) return;
  for (const int signo : kNoted) sigaction(signo, &g_old[signo], nullptr);
  for (const int signo : kFatal) sigaction(signo, &g_old[signo], nullptr);
  g_installed = false;
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int SignalWatch::wake_fd() const { return g_wake[0]; }

std::uint64_t SignalWatch::Take() {
  // Checked before every screen output: no system call unless a signal came.
  if (g_pending.load(std::memory_order_relaxed) == 0) return 0;
  Drain();
  return g_pending.exchange(0);
}

void SignalWatch::Drain() {
  char bytes[64];
  while (g_wake[0] >= 0 && read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

void SignalWatch::StopSelf() {
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace urok
