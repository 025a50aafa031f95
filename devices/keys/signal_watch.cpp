#include "devices/keys/signal_watch.h"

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

// Signals the main flow takes whatever their disposition was: a break from
// outside, suspend and continue, and window size changes.
constexpr std::array kKept = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
// Signals from outside that end the program; the real-time signals too.
constexpr std::array kEnding = {SIGHUP,  SIGQUIT,   SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals after which the program cannot go on: faults of its own making.
// SIGXFSZ comes from the write that went beyond the file size limit.
constexpr std::array kFatal = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ};

int g_wake[2] = {-1, -1};
std::atomic<std::uint64_t> g_pending{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
struct sigaction g_old[NSIG];
// What the watch did with each signal, read by the handlers.
enum Role : unsigned char { kUntouched, kNoted, kEndingNoted, kFatalRole };
volatile Role g_role[NSIG]{};
bool g_installed = false;

template <typename F>
void ForEachEnding(F f) {
  for (const int signo : kEnding) f(signo);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) f(signo);
}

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

void OnNoted(int signo) {
  const int saved_errno = errno;
  const std::uint64_t bit = SignalWatch::Bit(signo);
  const std::uint64_t before = g_pending.fetch_or(bit);
  if (g_role[signo] == kEndingNoted && (before & bit)) {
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
  // sanitizer's report), raised again once this handler returns. A fault
  // that was ignored takes the default action, as the kernel would have it.
  if (g_old[signo].sa_handler == SIG_IGN && !(g_old[signo].sa_flags & SA_SIGINFO)) {
    signal(signo, SIG_DFL);
  } else {
    sigaction(signo, &g_old[signo], nullptr);
  }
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

SignalWatch::SignalWatch(Scope scope) {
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
  struct sigaction fatal {};
  fatal.sa_handler = OnFatal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = 0;
  const auto take = [](int signo, const struct sigaction& action, Role role) {
    if (sigaction(signo, nullptr, &g_old[signo]) != 0) return;
    // A signal from outside that whoever started the program ignores stays
    // ignored (nohup, `trap '' PIPE`); so does SIGXFSZ, whose write then
    // fails instead. A fault ignored is not: the kernel ends the program
    // anyway.
    const bool ignored = !(g_old[signo].sa_flags & SA_SIGINFO) && g_old[signo].sa_handler == SIG_IGN;
    if (ignored && (role == kEndingNoted || signo == SIGXFSZ)) return;
    g_role[signo] = role;
    sigaction(signo, &action, nullptr);
  };
  ForEachEnding([&](int signo) { take(signo, noted, kEndingNoted); });
  if (scope == Scope::kAll) {
    for (const int signo : kKept) take(signo, noted, kNoted);
    for (const int signo : kFatal) take(signo, fatal, kFatalRole);
  }
  g_installed = true;
}

SignalWatch::~SignalWatch() {
  if (!owner_) return;
  for (int signo = 1; signo < NSIG; ++signo) {
    if (g_role[signo] == kUntouched) continue;
    g_role[signo] = kUntouched;
    sigaction(signo, &g_old[signo], nullptr);
  }
  g_installed = false;
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int SignalWatch::Ending(std::uint64_t bits) {
  for (int signo = 1; signo < NSIG && signo <= 64; ++signo) {
    if ((bits & Bit(signo)) && g_role[signo] == kEndingNoted) return signo;
  }
  return 0;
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
