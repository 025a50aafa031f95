// The journal's calls on Windows.
#include <windows.h>
#include <bcrypt.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>

#include "journal/journal.h"
#include "journal/record.h"
#include "journal/system.h"
#include "platform/windows_text.h"

namespace urok::journal {

namespace system {

long long ReadAt(int fd, char* buffer, std::size_t size, long long offset) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!::ReadFile(handle, buffer, static_cast<DWORD>(size), &n, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
  }
  return n;
}

bool LockSpool(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  for (int tries = 0; tries < 500; ++tries) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      return true;
    }
    if (::GetLastError() != ERROR_LOCK_VIOLATION) return false;
    ::Sleep(10);
  }
  return false;
}

bool Empty(int fd) { return ::_chsize_s(fd, 0) == 0 && ::_commit(fd) == 0; }

void Close(int fd) { ::_close(fd); }

// Windows has no mode bits: a journal file takes the access list of its
// folder, which the folder's owner sets.
void OpenUpShared(int, const std::string&) {}

bool RandomBytes(unsigned char* bytes, std::size_t size) {
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool LocalTime(std::time_t when, std::tm& local, long& offset_seconds) {
  if (::localtime_s(&local, &when) != 0) return false;
  // The local clock's reading taken as UTC, less the moment itself.
  std::tm as_utc = local;
  const std::time_t shifted = ::_mkgmtime(&as_utc);
  if (shifted == static_cast<std::time_t>(-1)) return false;
  offset_seconds = static_cast<long>(shifted - when);
  return true;
}

}  // namespace system

std::string HostName() {
  wchar_t name[256];
  DWORD size = sizeof name / sizeof name[0];
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
  return windows::Narrow(std::wstring_view(name, size));
}

// The spool lives in the user's local application data, which other users
// cannot read.
SpoolPlace DefaultSpool() {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (!local || !local[0]) return {};
  std::string root = windows::Narrow(local);
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  while (root.size() > 3 && root.back() == '/') root.pop_back();
  return {root, root + "/urok/results-spool.csv"};
}

}  // namespace urok::journal
