// The lock of a journal file on Windows: LockFileEx over the whole file. A
// lock held by another machine is asked for again every few milliseconds
// until the deadline, so the wait needs no thread of its own.
#include <windows.h>
#include <io.h>

#include <thread>

#include "journal/file_lock.h"
#include "platform/windows_text.h"

namespace urok::journal {

bool LockFile(int fd, std::chrono::milliseconds wait, std::string& error) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    error = "cannot lock it: not an open file";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      return true;
    }
    const DWORD failure = ::GetLastError();
    if (failure != ERROR_LOCK_VIOLATION && failure != ERROR_IO_PENDING) {
      error = "cannot lock it: " + windows::ErrorText(failure);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = "another machine held its lock for " + std::to_string(wait.count() / 1000) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace urok::journal
