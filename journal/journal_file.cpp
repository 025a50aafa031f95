#include "journal/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

namespace urok::journal {
namespace {

// Closes the descriptor once; close() may report a write error of a network
// file that the earlier calls did not see.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

int OpenForAppend(const std::string& path, const AppendOptions& options) {
  // O_NONBLOCK: a FIFO put in the file's place must not block the open; only
  // regular files are written to (checked after the open).
  int flags = O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (options.create) flags |= O_CREAT;
  if (!options.follow_symlinks) flags |= O_NOFOLLOW;
  const auto mode = static_cast<mode_t>(options.mode);
  // Read access lets the writer see whether the last line was cut short; a
  // file the user may only append to is still written.
  int fd = ::open(path.c_str(), flags | O_RDWR, mode);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), flags | O_WRONLY, mode);
  return fd;
}

// Takes the exclusive lock on the whole file, waiting at most `wait`.
bool Lock(int fd, std::chrono::milliseconds wait, std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) {
      error = "cannot lock it: " + ErrorText(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = "another machine held its lock for " + std::to_string(wait.count() / 1000) + " s";
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// True when the file's last byte is a line feed or the file is empty. A file
// opened for appending only cannot be read: it is taken as ended.
bool EndsWithLineEnd(int fd, off_t size) {
  if (size == 0) return true;
  char last = '\n';
  const ssize_t n = ::pread(fd, &last, 1, size - 1);
  return n != 1 || last == '\n';
}

}  // namespace

std::string ErrorText(int error_number) {
  std::string text = std::strerror(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool WriteLine(int fd, std::string_view line, std::string& error) {
  for (;;) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) return true;
    if (n < 0 && errno == EINTR) continue;
    error = n < 0 ? ErrorText(errno) : "the disk is full";
    if (n > 0) {
      // Part of the line is in the file: end it there, so that the next line
      // starts on a line of its own and the torn one reads as one bad line.
      [[maybe_unused]] const ssize_t m = ::write(fd, "\r\n", 2);
    }
    return false;
  }
}

AppendResult WithLockedFile(const std::string& path, const AppendOptions& options,
                            const std::function<bool(int fd, std::string& error)>& write) {
  AppendResult result;
  Fd fd(OpenForAppend(path, options));
  if (fd.get() < 0) {
    result.error = ErrorText(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.error = ErrorText(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = "it is not a regular file";
    return result;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  if (!Lock(fd.get(), options.lock_wait, result.error)) return result;
  // Only now is the size final: whoever holds the lock and finds the file
  // empty writes its first lines, so they are written exactly once however
  // many machines create the file at the same moment.
  if (::fstat(fd.get(), &st) != 0) {
    result.error = ErrorText(errno);
    return result;
  }
  if (st.st_size == 0 && !options.first_lines.empty()) {
    if (!WriteLine(fd.get(), options.first_lines, result.error)) return result;
  } else if (!EndsWithLineEnd(fd.get(), st.st_size)) {
    // The last line was cut short (a power cut while it was written): the
    // next line must not be glued to it.
    if (!WriteLine(fd.get(), "\r\n", result.error)) return result;
  }
  if (!write(fd.get(), result.error)) return result;
  if (::fsync(fd.get()) != 0) {
    result.error = ErrorText(errno);
    return result;
  }
  // Closing releases the lock; a network file may report a late error here.
  if (fd.Close() != 0) {
    result.error = ErrorText(errno);
    return result;
  }
  result.ok = true;
  return result;
}

AppendResult AppendLines(const std::string& path, std::span<const std::string> lines,
                         const AppendOptions& options) {
  return WithLockedFile(path, options, [&](int fd, std::string& error) {
    for (const std::string& line : lines) {
      if (!WriteLine(fd, line, error)) return false;
    }
    return true;
  });
}

}  // namespace urok::journal
