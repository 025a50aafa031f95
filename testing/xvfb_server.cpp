/*
 * Starts child processes and waits for them against deadlines, so that tests can have an X display
 * of their own. Start launches Xvfb, reads the display number it reports through a pipe, and gives
 * the process to an object whose destructor stops it. The display string of that object is what
 * RunWithDisplay puts in a program's environment, so the object must live until the program has
 * ended. The destructor and RunWithDisplay both wait through WaitUntil, which also reaps the
 * child.
 */
#include "testing/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace urok::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings themselves, so they must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Waits for pid to end until the deadline; kills it then. True when it ended
// by itself, with its status in *status.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    // An error other than an interruption, such as no such child, would not go away by waiting
    // longer.
    if (done < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      // A killed child still has to be reaped or it stays a zombie; a signal may interrupt the
      // wait, hence the loop.
      while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const auto end = dirs.find(':', start);
    const std::string_view dir = dirs.substr(start, end == std::string_view::npos ? dirs.npos : end - start);
    // An empty entry means the current directory: "/a::/b" is tried as "/a", "." and "/b".
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate += name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

std::unique_ptr<XvfbServer> XvfbServer::Start(const std::string& screen, std::string* why_not) {
  auto fail = [&](std::string reason) {
    if (why_not) *why_not = std::move(reason);
    return nullptr;
  };
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) return fail("Xvfb is not installed");

  int fds[2];
  // O_CLOEXEC keeps the pipe's original ends from staying open in the spawned program; the server
  // writes through the copy on descriptor 3.
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe2: ") + std::strerror(errno));
  // The server writes its display number to descriptor 3 once it accepts
  // connections.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<std::string> args = {xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  auto argv = Pointers(args);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawn returns the error number itself, so it is this value and not errno that gets
  // described.
  if (spawned != 0) {
    ::close(fds[0]);
    return fail(std::string("Xvfb: ") + std::strerror(spawned));
  }

  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Reads up to the newline, so that "9" is not taken for the display when "99" is still on its
  // way. The time left is worked out anew each round, which makes the ten seconds a limit for the
  // whole wait.
  while (number.empty() || number.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c;
    // With the parent's write end closed above, a server that dies gives end of file here, and the
    // wait stops at once instead of running to the deadline.
    if (::read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return fail("Xvfb did not start");
  }
  number.pop_back();
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  // SIGTERM lets the server shut down in order; after three seconds it is killed.
  WaitUntil(pid_, Clock::now() + std::chrono::seconds(3), &status);
}

int RunWithDisplay(const std::vector<std::string>& argv, const std::string& display, int timeout_ms) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    // An inherited DISPLAY is left out, since with two entries the program might find the old one.
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.emplace_back(*e);
  }
  env_strings.push_back("DISPLAY=" + display);
  auto envp = Pointers(env_strings);
  std::vector<std::string> args = argv;
  auto argp = Pointers(args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // args[0] is read here, so argv must not be empty. Standard error is not redirected, so the
  // program's messages still show in the test's output.
  const int spawned = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (!WaitUntil(pid, Clock::now() + std::chrono::milliseconds(timeout_ms), &status)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace urok::testing
