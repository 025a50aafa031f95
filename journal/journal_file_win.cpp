// Appending to the journal on Windows, as journal_file.cpp does on POSIX
// systems: each append holds an exclusive LockFileEx lock over the whole file
// on a descriptor opened for appending, and ends with _commit
// (FlushFileBuffers) before the lock is let go; an append that fails part way
// is cut back to where it began.
//
// Links (reparse points) are never followed. Windows keeps no owner's mode
// bits: a file and the folders made for it take the access list of the folder
// they are made in, which for the user's own folders lets nobody else in; the
// checks of owners and modes that journal_file.cpp makes have no counterpart.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "journal/file_lock.h"
#include "journal/journal_file.h"
#include "journal/system.h"
#include "platform/windows_text.h"

namespace urok::journal {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// Sets errno from the last Windows error and says what it was.
std::string LastErrorText() {
  const DWORD error = ::GetLastError();
  errno = ErrnoOf(error);
  return windows::ErrorText(error);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A link is opened as itself, so that it can be refused.
constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

// Whether an open handle is a regular file, not a link, a folder or a device.
bool Regular(HANDLE handle, std::string& error) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    error = "it is not a regular file";
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    error = LastErrorText();
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = "it is a symbolic link, which is not followed";
    errno = ELOOP;
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "it is not a regular file";
    return false;
  }
  return true;
}

// The handle as a C runtime descriptor that appends; the descriptor owns it.
int Descriptor(HANDLE handle, std::string& error) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    error = "no descriptor for it";
    errno = EMFILE;
  }
  return fd;
}

// Opens the file for appending (and reading, when allowed), never through a
// link; creates it when it is missing and that is wanted.
int OpenForAppend(const std::string& path, bool create, std::string& error) {
  const std::wstring wide = windows::Widen(path);
  for (int attempt = 0; attempt < 3; ++attempt) {
    HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
      // A file the user may only append to is still written.
      handle = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                             OPEN_EXISTING, kFlags, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD failure = ::GetLastError();
      if (failure != ERROR_FILE_NOT_FOUND || !create) {
        error = LastErrorText();
        return -1;
      }
      // CREATE_NEW: never through a link, not even a dangling one.
      handle =
          ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, kFlags, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_EXISTS) continue;  // another writer made it a moment ago
        error = LastErrorText();
        return -1;
      }
    }
    if (!Regular(handle, error)) {
      const int saved = errno;
      ::CloseHandle(handle);
      errno = saved;
      return -1;
    }
    return Descriptor(handle, error);
  }
  error = "it vanished and came back while it was being opened";
  return -1;
}

long long FileSize(int fd) { return ::_filelengthi64(fd); }

// True when the file's last byte is a line feed or the file is empty (or it
// cannot be read: taken as ended).
bool EndsWithLineEnd(int fd, long long size) {
  if (size == 0) return true;
  char last = '\n';
  const long long n = system::ReadAt(fd, &last, 1, size - 1);
  return n != 1 || last == '\n';
}

void Unlock(int fd) {
  OVERLAPPED whole{};
  ::UnlockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), 0, MAXDWORD, MAXDWORD, &whole);
}

bool Folder(const std::string& folder, bool create, std::string& error) {
  const std::wstring wide = windows::Widen(folder);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!create || (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)) {
      error = folder + ": " + LastErrorText();
      return false;
    }
    attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      error = folder + ": " + LastErrorText();
      return false;
    }
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = folder + " is a symbolic link";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = folder + ": " + ErrorText(ENOTDIR);
    return false;
  }
  return true;
}

// A drive ("C:") or the root of a share ("//host/share") is no folder to make.
bool DriveOrShare(const std::string& part) {
  if (part.size() == 2 && part[1] == ':') return true;
  if (part.size() >= 2 && IsSeparator(part[0]) && IsSeparator(part[1])) {
    int separators = 0;
    for (std::size_t i = 2; i < part.size(); ++i) separators += IsSeparator(part[i]);
    return separators < 2;
  }
  return part.empty();
}

}  // namespace

std::string ErrorText(int error_number) {
  std::string text = std::strerror(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

mode_t SharedMode(mode_t folder_mode) { return static_cast<mode_t>(0644 | (folder_mode & 022)); }

bool WriteLine(int fd, std::string_view line, std::string& error) {
  const int n = ::_write(fd, line.data(), static_cast<unsigned>(line.size()));
  if (n == static_cast<int>(line.size())) return true;
  error = n < 0 ? ErrorText(errno) : "the disk is full";
  if (n > 0) {
    // Part of the line is in the file: end it there, so that the next line
    // starts on a line of its own.
    [[maybe_unused]] const int m = ::_write(fd, "\r\n", 2);
  }
  return false;
}

AppendResult WithLockedFile(const std::string& path, const AppendOptions& options,
                            const std::function<bool(int fd, std::string& error)>& write) {
  AppendResult result;
  const int fd = OpenForAppend(path, options.create, result.error);
  if (fd < 0) return result;
  if (!LockFile(fd, options.lock_wait, result.error)) {
    ::_close(fd);
    return result;
  }
  // Only now is the size final: whoever holds the lock and finds the file
  // empty writes its first lines.
  const long long begin = FileSize(fd);
  bool written;
  if (begin < 0) {
    result.error = ErrorText(errno);
    written = false;
  } else if (begin == 0 && !options.first_lines.empty()) {
    written = WriteLine(fd, options.first_lines, result.error);
  } else if (!EndsWithLineEnd(fd, begin)) {
    // The last line was cut short: the next line must not be glued to it.
    written = WriteLine(fd, "\r\n", result.error);
  } else {
    written = true;
  }
  written = written && write(fd, result.error);
  if (written && ::_commit(fd) != 0) {
    result.error = ErrorText(errno);
    written = false;
  }
  if (!written && begin >= 0) {
    // Nothing of a failed append stays.
    if (::_chsize_s(fd, begin) == 0) [[maybe_unused]] const int r = ::_commit(fd);
  }
  Unlock(fd);
  if (::_close(fd) != 0 && written) {
    result.error = ErrorText(errno);
    return result;
  }
  result.ok = written;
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
  return OpenForAppend(path, /*create=*/false, error);
}

bool MakePrivateFolders(const std::string& trusted_root, const std::string& folder, std::string& error,
                        bool create) {
  const std::string root = trusted_root.empty() ? folder : trusted_root;
  if (folder.compare(0, root.size(), root) != 0 || (folder.size() > root.size() && !IsSeparator(folder[root.size()]))) {
    error = folder + " is not under " + root;
    return false;
  }
  // The folders above the root are the system's business: only made when
  // missing.
  for (std::size_t i = 1; create && i < root.size(); ++i) {
    if (!IsSeparator(root[i])) continue;
    const std::string part = root.substr(0, i);
    if (DriveOrShare(part)) continue;
    if (!::CreateDirectoryW(windows::Widen(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      error = part + ": " + LastErrorText();
      return false;
    }
  }
  if (!Folder(root, create, error)) return false;
  for (std::size_t i = root.size() + 1; i <= folder.size(); ++i) {
    if (i != folder.size() && !IsSeparator(folder[i])) continue;
    if (!Folder(folder.substr(0, i), create, error)) return false;
  }
  return true;
}

}  // namespace urok::journal
