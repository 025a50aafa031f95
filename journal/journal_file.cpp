#include "journal/journal_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "journal/file_lock.h"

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string UserName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

std::string OpenErrorText(int error_number) {
  // O_NOFOLLOW refuses a link with ELOOP: say what it really is.
  return error_number == ELOOP ? "it is a symbolic link, which is not followed" : ErrorText(error_number);
}

bool Sticky(const struct stat& folder) { return (folder.st_mode & S_ISVTX) != 0; }

// In a folder with the sticky bit only these owners are trusted, as the
// kernel's protected_regular rule has it (root added: root can write any file
// anyway).
bool TrustedOwner(uid_t owner, const struct stat& folder) {
  return owner == ::geteuid() || owner == 0 || owner == folder.st_uid;
}

// Opens the file for appending, never through a link. An existing file is
// opened without O_CREAT, so that the kernel's protected_regular rule, which
// bars O_CREAT opens of another user's file in a sticky folder, does not
// stand in the way of a journal every pupil shares.
int OpenForAppend(const std::string& path, const AppendOptions& options, std::string& error) {
  // O_NONBLOCK: a FIFO put in the file's place must not block the open; only
  // regular files are written to (checked after the open).
  const int flags = O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Read access lets the writer see whether the last line was cut short; a
    // file the user may only append to is still written.
    int fd = ::open(path.c_str(), flags | O_RDWR);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), flags | O_WRONLY);
    if (fd >= 0) return fd;
    if (errno != ENOENT || !options.create) {
      error = OpenErrorText(errno);
      return -1;
    }
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0) {
      error = ErrorText(errno);
      return -1;
    }
    if (options.kind == FileKind::kShared && Sticky(folder) && ::geteuid() != 0 && ::geteuid() != folder.st_uid) {
      error = "it does not exist, and in a folder with the sticky bit only the folder's owner (" +
              UserName(folder.st_uid) + ") may create it: urok-results --init";
      return -1;
    }
    // O_EXCL: never create through a link, not even a dangling one.
    fd = ::open(path.c_str(), flags | O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      if (options.kind == FileKind::kShared) {
        // Whatever the umask: every account that may put files in this
        // folder may append to the journal. A file system without modes
        // (a CIFS share) refuses, and its mount options decide instead.
        [[maybe_unused]] const int r = ::fchmod(fd, SharedMode(folder.st_mode));
      }
      return fd;
    }
    if (errno != EEXIST) {
      error = OpenErrorText(errno);
      return -1;
    }
    // Another writer created it a moment ago, or something is in the way: open
    // what is there, without creating.
  }
  error = "it vanished and came back while it was being opened";
  return -1;
}

// Whether an open file may be written, as the kind of file it is.
bool Trusted(int fd, const std::string& path, FileKind kind, struct stat& st, std::string& error) {
  if (::fstat(fd, &st) != 0) {
    error = ErrorText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  if (kind == FileKind::kPrivate) {
    if (st.st_uid != ::geteuid()) {
      error = "it belongs to " + UserName(st.st_uid) + ", not to this account";
      return false;
    }
    if ((st.st_mode & 077) != 0) {
      error = "other users may read or write it (mode " + std::to_string((st.st_mode >> 6) & 7) +
              std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) + ", not 600)";
      return false;
    }
    return true;
  }
  struct stat folder {};
  if (::stat(FolderOf(path).c_str(), &folder) != 0) {
    error = ErrorText(errno);
    return false;
  }
  if (Sticky(folder) && !TrustedOwner(st.st_uid, folder)) {
    error = "it belongs to " + UserName(st.st_uid) + ", and in a folder with the sticky bit only a file of the " +
            "folder's owner (" + UserName(folder.st_uid) + "), of root or of this account is written";
    return false;
  }
  return true;
}

// True when the file's last byte is a line feed or the file is empty. A file
// opened for appending only cannot be read: it is taken as ended.
bool EndsWithLineEnd(int fd, off_t size) {
  if (size == 0) return true;
  char last = '\n';
  const ssize_t n = ::pread(fd, &last, 1, size - 1);
  return n != 1 || last == '\n';
}

bool PrivateFolder(const std::string& folder, bool create, std::string& error) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || !create || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ||
        ::lstat(folder.c_str(), &st) != 0) {
      error = folder + ": " + ErrorText(errno);
      return false;
    }
  }
  if (S_ISLNK(st.st_mode)) {
    error = folder + " is a symbolic link";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = folder + ": " + ErrorText(ENOTDIR);
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    error = folder + " belongs to " + UserName(st.st_uid);
    return false;
  }
  // Group write is harmless only in the user's own group.
  if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid())) {
    error = folder + " may be written by other users";
    return false;
  }
  return true;
}

}  // namespace

std::string ErrorText(int error_number) {
  std::string text = std::strerror(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

mode_t SharedMode(mode_t folder_mode) { return 0644 | (folder_mode & (S_IWGRP | S_IWOTH)); }

bool WriteLine(int fd, std::string_view line, std::string& error) {
  for (;;) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) return true;
    if (n < 0 && errno == EINTR) continue;
    error = n < 0 ? ErrorText(errno) : "the disk is full";
    if (n > 0) {
      // Part of the line is in the file: end it there, so that the next line
      // starts on a line of its own and the torn one reads as one bad line
      // should the file not be cut back.
      [[maybe_unused]] const ssize_t m = ::write(fd, "\r\n", 2);
    }
    return false;
  }
}

AppendResult WithLockedFile(const std::string& path, const AppendOptions& options,
                            const std::function<bool(int fd, std::string& error)>& write) {
  AppendResult result;
  Fd fd(OpenForAppend(path, options, result.error));
  if (fd.get() < 0) return result;
  struct stat st {};
  if (!Trusted(fd.get(), path, options.kind, st, result.error)) return result;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  if (!LockFile(fd.get(), options.lock_wait, result.error)) return result;
  // Only now is the size final: whoever holds the lock and finds the file
  // empty writes its first lines, so they are written exactly once however
  // many machines create the file at the same moment.
  if (::fstat(fd.get(), &st) != 0) {
    result.error = ErrorText(errno);
    return result;
  }
  const off_t begin = st.st_size;
  bool written;
  if (st.st_size == 0 && !options.first_lines.empty()) {
    written = WriteLine(fd.get(), options.first_lines, result.error);
  } else if (!EndsWithLineEnd(fd.get(), st.st_size)) {
    // The last line was cut short (a power cut while it was written): the
    // next line must not be glued to it.
    written = WriteLine(fd.get(), "\r\n", result.error);
  } else {
    written = true;
  }
  written = written && write(fd.get(), result.error);
  if (written && ::fsync(fd.get()) != 0) {
    result.error = ErrorText(errno);
    written = false;
  }
  if (!written) {
    // Nothing of a failed append stays: its lines go to the spool and would
    // otherwise be in the journal twice once the spool is moved.
    if (::ftruncate(fd.get(), begin) == 0) {
      [[maybe_unused]] const int r = ::fsync(fd.get());
    }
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

int OpenPrivate(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = OpenErrorText(errno);
    return -1;
  }
  struct stat st {};
  if (!Trusted(fd, path, FileKind::kPrivate, st, error)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool MakePrivateFolders(const std::string& trusted_root, const std::string& folder, std::string& error,
                        bool create) {
  const std::string root = trusted_root.empty() ? folder : trusted_root;
  if (folder.compare(0, root.size(), root) != 0 || (folder.size() > root.size() && folder[root.size()] != '/')) {
    error = folder + " is not under " + root;
    return false;
  }
  // The folders above the root are the system's business: only made when
  // missing.
  for (std::size_t slash = 1; create && slash < root.size(); ++slash) {
    if (root[slash] != '/') continue;
    const std::string part = root.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = part + ": " + ErrorText(errno);
      return false;
    }
  }
  if (!PrivateFolder(root, create, error)) return false;
  for (std::size_t slash = root.size() + 1; slash <= folder.size(); ++slash) {
    if (slash != folder.size() && folder[slash] != '/') continue;
    if (!PrivateFolder(folder.substr(0, slash), create, error)) return false;
  }
  return true;
}

}  // namespace urok::journal
