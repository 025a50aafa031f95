// The lock of a journal file on a system with file locks and threads.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "journal/file_lock.h"
#include "journal/journal_file.h"

namespace urok::journal {
namespace {

// Waits for the lock in a thread of its own, so that the wait can end at a
// deadline without a signal handler of the program's: F_SETLKW hands the
// lock over the moment its holder lets go, where retrying F_SETLK would sleep
// on while the lock is free. A wait past the deadline is cancelled (the
// thread library's own signal ends the blocked call).
struct LockWait {
  int fd;
  int result = -1;
  int error = 0;
};

void* WaitForLock(void* arg) {
  auto* wait = static_cast<LockWait*>(arg);
  // The program's signals (Ctrl-C, a resize) go to its own thread.
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int r;
  do {
    r = ::fcntl(wait->fd, F_SETLKW, &lock);
  } while (r != 0 && errno == EINTR);
  wait->error = r == 0 ? 0 : errno;
  wait->result = r;
  return nullptr;
}

}  // namespace

bool LockFile(int fd, std::chrono::milliseconds wait, std::string& error) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  int r;
  do {
    r = ::fcntl(fd, F_SETLK, &lock);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  if (errno != EACCES && errno != EAGAIN) {
    error = "cannot lock it: " + ErrorText(errno);
    return false;
  }
  const std::string held = "another machine held its lock for " + std::to_string(wait.count() / 1000) + " s";
  timespec deadline {};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  const long long ns = deadline.tv_nsec + static_cast<long long>(wait.count() % 1000) * 1000000;
  deadline.tv_sec += static_cast<time_t>(wait.count() / 1000 + ns / 1000000000);
  deadline.tv_nsec = static_cast<long>(ns % 1000000000);
  LockWait state{.fd = fd};
  pthread_t thread;
  if (::pthread_create(&thread, nullptr, WaitForLock, &state) != 0) {
    error = "cannot lock it: no thread to wait with";
    return false;
  }
  void* ret = nullptr;
  if (::pthread_clockjoin_np(thread, &ret, CLOCK_MONOTONIC, &deadline) != 0) {
    ::pthread_cancel(thread);
    ::pthread_join(thread, &ret);
    // A lock granted just as the wait was cancelled is kept and used: the
    // thread then ran to its end.
    if (ret == PTHREAD_CANCELED) {
      error = held;
      return false;
    }
  }
  if (state.result == 0) return true;
  error = "cannot lock it: " + ErrorText(state.error);
  return false;
}

}  // namespace urok::journal
