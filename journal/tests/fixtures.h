// What the journal's tests share: a record named after a pupil, the start of
// every journal, and another process that holds a journal's lock.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "journal/record.h"

namespace urok::journal::testing {

inline const std::string kFileStart = std::string(kBom) + std::string(kHeader) + "\r\n";

// A completed infotest_a record with a fixed id, so that lines compare whole.
inline Record Named(std::string surname) {
  Record r;
  r.program = "infotest_a";
  r.surname = std::move(surname);
  r.status = "completed";
  r.record_id = "id-" + r.surname;
  return r;
}

// Another process (another machine, as far as the lock knows) that takes the
// file's lock and holds it until Release() or its destruction.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) ::_exit(1);
      [[maybe_unused]] ssize_t n = ::write(ready[1], "x", 1);
      char byte;
      n = ::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    char byte;
    held_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  void Release() {
    if (pid_ <= 0) return;
    [[maybe_unused]] const ssize_t n = ::write(release_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    ::close(release_[0]);
    ::close(release_[1]);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool held_ = false;
};

}  // namespace urok::journal::testing
