// A private virtual X server for the window's tests and benchmarks.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace urok::testing {

// Looks up a program on PATH; empty when it is not there.
std::string FindOnPath(const std::string& name);

class XvfbServer {
 public:
  // Starts Xvfb on a free display number with one screen of the given size
  // ("WxHxDEPTH"). Returns nullptr, with the reason in why_not, when Xvfb is
  // missing or does not come up within a few seconds.
  static std::unique_ptr<XvfbServer> Start(const std::string& screen, std::string* why_not);

  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();  // stops the server

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// Runs a program with DISPLAY set to display and waits for it, at most
// timeout_ms (then it is killed). Returns its exit status, or -1 when it could
// not start, was killed or timed out.
int RunWithDisplay(const std::vector<std::string>& argv, const std::string& display, int timeout_ms);

}  // namespace urok::testing
