// What urok-lab needs from the operating system, one implementation per
// system (system_posix.cpp): private folders and files, the stop signals,
// the machine's addresses and the desktop's browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace urok::lab {

// Creates `path` readable by the owner alone, or checks that the folder is
// there. False with `error` set otherwise.
bool MakePrivateFolder(const std::string& path, std::string& error);

// Creates `path` (it must not exist yet) readable by the owner alone, with
// `content`, on the disk before it returns.
bool WritePrivateFile(const std::string& path, const std::string& content, std::string& error);

// The IPv4 addresses of the network interfaces that are up, loopback left
// out; in the system's order.
std::vector<std::string> LanAddresses();

// Opens `url` in the desktop's browser when there is a desktop (no shell is
// involved); false when there is none or it cannot start.
bool OpenInBrowser(const std::string& url);

// Lets the system queue up to `backlog` connections for the listening
// `socket` before they are accepted.
void WidenListenQueue(std::intptr_t socket, int backlog);

// Lets the process open as many files as the system allows it (each
// connection is one); returns the limit now in force.
long RaiseOpenFileLimit();

// Whether standard output is a terminal (the QR code is then framed in
// colours of its own).
bool OutputIsTerminal();

// A peer that closes its connection early must not end the process.
void IgnoreBrokenPipes();

// Stops SIGINT and SIGTERM from ending the process, so that the main thread
// can wait for them; call before starting any thread.
void HoldStopSignals();
// Waits for Ctrl-C or SIGTERM; returns the signal's number.
int WaitForStopSignal();

}  // namespace urok::lab
