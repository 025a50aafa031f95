#include "platform/break_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace urok {
namespace {

std::atomic<int> g_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int) {
  const int saved_errno = errno;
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

bool BreakSignal::Take() {
  if (pipe_[0] < 0) return false;
  bool came = false;
  char bytes[16];
  for (;;) {
    const ssize_t n = ::read(pipe_[0], bytes, sizeof bytes);
    if (n > 0) {
      came = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return came;
  }
}

}  // namespace urok
