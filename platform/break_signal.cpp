#include "platform/break_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace urok {
namespace {

std::atomic<int> g_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the handler before it writes the wake byte, so that the check made
// before every screen output is a load and no system call.
std::atomic<bool> g_came{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) {
  const int saved_errno = errno;
  g_came.store(true);
  const int fd = g_write_end.load();
  const char byte = 1;
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

BreakSignal::BreakSignal() {
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  if (g_write_end.load() >= 0) return;  // another one already catches it
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // Never in the place of a closed standard stream, which the waiting loop
  // must still see as closed.
  for (int& fd : pipe_) {
    if (fd > STDERR_FILENO) continue;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    fd = moved;
  }
  if (pipe_[0] < 0 || pipe_[1] < 0) {
    for (int& fd : pipe_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    return;
  }
  g_came = false;
  g_write_end = pipe_[1];
  struct sigaction caught {};
  caught.sa_handler = OnInterrupt;
  sigemptyset(&caught.sa_mask);
  caught.sa_flags = SA_RESTART;
  installed_ = ::sigaction(SIGINT, &caught, &previous_) == 0;
  if (!installed_) {
    g_write_end = -1;
    for (int& fd : pipe_) {
      ::close(fd);
      fd = -1;
    }
  }
}

BreakSignal::~BreakSignal() {
  if (!installed_) return;
  ::sigaction(SIGINT, &previous_, nullptr);
  g_write_end = -1;
  for (const int fd : pipe_) ::close(fd);
}

bool BreakSignal::pending() const { return installed_ && g_came.load(std::memory_order_relaxed); }

bool BreakSignal::Take() {
  // The flag is cleared before the pipe is emptied: a signal that comes in
  // between sets it again, so it is never lost, and a wake byte in the pipe
  // always has the flag set beside it (the handler sets the flag first).
  if (!installed_ || !g_came.exchange(false)) return false;
  char bytes[16];
  for (;;) {
    const ssize_t n = ::read(pipe_[0], bytes, sizeof bytes);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return true;
  }
}

}  // namespace urok
