// The log file on POSIX systems: O_APPEND writes and fdatasync.
#include "lab/server/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace urok::lab {

AppendFile::~AppendFile() { Close(); }

bool AppendFile::is_open() const { return handle_ >= 0; }

bool AppendFile::Open(const std::string& path, std::string& error) {
  Close();
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cut a torn last line (a crash in the middle of a write) back to the
  // last line end.
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    off_t end = st.st_size;
    char buffer[4096];
    off_t keep = 0;
    bool found = false;
    while (end > 0 && !found) {
      const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
      const ssize_t got = pread(fd, buffer, static_cast<size_t>(end - start), start);
      if (got <= 0) break;
      for (ssize_t i = got; i > 0; --i) {
        if (buffer[i - 1] == '\n') {
          keep = start + i;
          found = true;
          break;
        }
      }
      end = start;
    }
    if (keep != st.st_size && (ftruncate(fd, keep) != 0 || fdatasync(fd) != 0)) {
      error = "cannot repair " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
  }
  // A file just made is on the disk only once its folder's entry is too.
  if (st.st_size == 0) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  handle_ = fd;
  return true;
}

bool AppendFile::Append(std::string_view data) {
  const int fd = static_cast<int>(handle_);
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool AppendFile::Sync() {
  while (fdatasync(static_cast<int>(handle_)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void AppendFile::Close() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace urok::lab
