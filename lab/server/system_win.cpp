// Windows side of urok-lab's system calls.
//
// A new file's entry in its folder is not synced apart: Windows has no call
// for a folder, and FlushFileBuffers on the file writes its metadata too
// (NTFS journals the folder's change).
//
// Folders and files are made with the default access list, which they take
// from the folder they are made in: in the user's own folders (where the
// state folder belongs) nobody but the user, the administrators and the
// system may read them. Windows has no owner-only mode bits to set instead.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
#include <shellapi.h>

#include <csignal>
#include <string>

#include "lab/server/system.h"
#include "platform/windows_text.h"

namespace urok::lab {

bool MakePrivateFolder(const std::string& path, std::string& error) {
  const std::wstring wide = windows::Widen(path);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
  if (::GetLastError() != ERROR_ALREADY_EXISTS) {
    error = "cannot create " + path + ": " + windows::LastErrorText();
    return false;
  }
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

bool WritePrivateFile(const std::string& path, const std::string& content, std::string& error) {
  // CREATE_NEW: never over a file (or through a link) already there.
  HANDLE file = ::CreateFileW(windows::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot create " + path + ": " + windows::LastErrorText();
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    DWORD written = 0;
    ok = ::WriteFile(file, content.data() + done, static_cast<DWORD>(content.size() - done), &written, nullptr) &&
         written > 0;
    done += written;
  }
  ok = ok && ::FlushFileBuffers(file);
  if (!ok) error = "cannot write " + path + ": " + windows::LastErrorText();
  ::CloseHandle(file);
  return ok;
}

std::vector<std::string> LanAddresses() {
  std::vector<std::string> out;
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::string buffer;
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  // The list can grow between the two calls: asked again a few times.
  for (int tries = 0; tries < 4 && rc == ERROR_BUFFER_OVERFLOW; ++tries) {
    buffer.assign(size, '\0');
    rc = ::GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                &size);
  }
  if (rc != NO_ERROR) return out;
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* a = adapter->FirstUnicastAddress; a != nullptr; a = a->Next) {
      const sockaddr* address = a->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      const auto* in = reinterpret_cast<const sockaddr_in*>(address);
      const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
      if (b[0] == 127) continue;
      out.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                    std::to_string(b[3]));
    }
  }
  return out;
}

bool OpenInBrowser(const std::string& url) {
  // Only a web address is handed to the shell, never a file or a program.
  if (url.rfind("http://", 0) != 0) return false;
  const auto rc = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", windows::Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return rc > 32;
}

// Winsock keeps the queue a socket was first given when listen() is called
// again: the Windows build gives every listening socket the long queue from
// the start instead (CPPHTTPLIB_LISTEN_BACKLOG, lab/windows/deps.cmake).
void WidenListenQueue(std::intptr_t, int) {}

// Sockets are no C runtime files on Windows: no limit of open files holds
// the connections back.
long RaiseOpenFileLimit() { return -1; }

bool OutputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// Windows has no SIGPIPE: a write to a closed connection fails with an error.
void IgnoreBrokenPipes() {}

namespace {

// Set by the console's control handler; the main thread waits for it.
HANDLE stop_event = nullptr;
volatile LONG stop_signal = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::InterlockedCompareExchange(&stop_signal, SIGINT, 0);
      ::SetEvent(stop_event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::InterlockedCompareExchange(&stop_signal, SIGTERM, 0);
      ::SetEvent(stop_event);
      // A closed console window ends the process as soon as its handler
      // returns (or after a few seconds): this one waits until main() has
      // written the open attempts as interrupted and the process exits.
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void HoldStopSignals() {
  // The console shows the addresses and the QR code as printed: UTF-8 text,
  // and the QR code's colours as terminal escapes.
  ::SetConsoleOutputCP(CP_UTF8);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (DWORD mode = 0; ::GetConsoleMode(out, &mode)) {
    ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int WaitForStopSignal() {
  ::WaitForSingleObject(stop_event, INFINITE);
  return static_cast<int>(stop_signal);
}

}  // namespace urok::lab
