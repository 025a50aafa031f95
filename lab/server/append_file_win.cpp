// The log file on Windows: a handle opened for appending only, so that every
// write lands at the end, and FlushFileBuffers to put it on the disk.
#include <windows.h>

#include "lab/server/append_file.h"
#include "platform/windows_text.h"

namespace urok::lab {
namespace {

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Cuts a torn last line (a crash in the middle of a write) back to the last
// line end, on a handle of its own that may write anywhere.
bool CutTornLine(const std::wstring& path, std::string& error) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = windows::LastErrorText();
    return false;
  }
  LARGE_INTEGER size{};
  bool ok = ::GetFileSizeEx(file, &size) != 0;
  long long end = size.QuadPart;
  long long keep = 0;
  bool found = false;
  char buffer[4096];
  while (ok && end > 0 && !found) {
    const long long start = end > static_cast<long long>(sizeof buffer) ? end - static_cast<long long>(sizeof buffer) : 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(start & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(start >> 32);
    DWORD got = 0;
    if (!::ReadFile(file, buffer, static_cast<DWORD>(end - start), &got, &at) || got == 0) break;
    for (DWORD i = got; i > 0; --i) {
      if (buffer[i - 1] == '\n') {
        keep = start + i;
        found = true;
        break;
      }
    }
    end = start;
  }
  if (ok && keep != size.QuadPart) {
    LARGE_INTEGER at{};
    at.QuadPart = keep;
    ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file) && ::FlushFileBuffers(file);
  }
  if (!ok) error = windows::LastErrorText();
  ::CloseHandle(file);
  return ok;
}

}  // namespace

AppendFile::~AppendFile() { Close(); }

bool AppendFile::is_open() const { return Handle(handle_) != INVALID_HANDLE_VALUE; }

bool AppendFile::Open(const std::string& path, std::string& error) {
  Close();
  const std::wstring wide = windows::Widen(path);
  // A link in the log's place is opened as itself, and refused.
  if (const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = "cannot open " + path + ": it is a link";
    return false;
  }
  std::string why;
  if (!CutTornLine(wide, why)) {
    error = "cannot open " + path + ": " + why;
    return false;
  }
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at
  // the end, as O_APPEND does. The file takes the access list of its folder
  // (the state folder, in the user's own folders).
  HANDLE file = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + path + ": " + windows::LastErrorText();
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

bool AppendFile::Append(std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

bool AppendFile::Sync() { return ::FlushFileBuffers(Handle(handle_)) != 0; }

void AppendFile::Close() {
  if (is_open()) ::CloseHandle(Handle(handle_));
  handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

}  // namespace urok::lab
