// Runs a program as a child process for tests and benchmarks: environment
// settings over the test's own, standard streams as pipes, files, given
// descriptors, /dev/null or closed, input bytes fed from a thread, and the end
// awaited within a time limit (a child still running then is killed).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace urok::testing {

// What one standard stream of the child is.
struct ChildStream {
  enum Kind {
    kPipe,    // standard input: fed from ProcessOptions::input; output: collected
    kClosed,  // closed in the child
    kNull,    // /dev/null
    kFile,    // `path`, opened read-only (standard input) or write-only; not created
    kFd,      // `fd` of the parent, duplicated
  };
  ChildStream() = default;
  explicit ChildStream(Kind k, std::string file = {}, int descriptor = -1)
      : kind(k), path(std::move(file)), fd(descriptor) {}

  Kind kind = kPipe;
  std::string path;
  int fd = -1;
};

inline ChildStream PipeStream() { return {}; }
inline ChildStream ClosedStream() { return ChildStream(ChildStream::kClosed); }
inline ChildStream NullStream() { return ChildStream(ChildStream::kNull); }
inline ChildStream FileStream(std::string path) { return ChildStream(ChildStream::kFile, std::move(path)); }
inline ChildStream FdStream(int fd) { return ChildStream(ChildStream::kFd, {}, fd); }

struct ProcessOptions {
  std::string program;             // the file run; also its argv[0]
  std::vector<std::string> args{};  // after argv[0]
  // Applied in order over the test's environment; no value removes the name.
  std::vector<std::pair<std::string, std::optional<std::string>>> env{};
  ChildStream in{};
  ChildStream out{};
  ChildStream err{};
  bool err_to_out = false;  // standard error goes where standard output goes
  std::string input{};      // kPipe input: written after `repeat` times `piece`, then its end
  // Written before `input` instead of being held in one string, so that the
  // parent's memory (which the child's peak counts from the fork) stays small.
  std::string piece{};
  std::size_t repeat = 0;
  rlim_t address_space = 0;  // a cap on the child's memory, 0 for none
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
  std::function<void(pid_t)> started{};  // called with the child's id once it runs
};

struct ProcessResult {
  bool finished = false;  // ended by itself within the time limit
  bool hung() const { return !finished; }
  int exit_code = -1;     // -1 unless it exited
  int signal = 0;         // the signal that ended it, if one did
  std::string out;        // kPipe standard output (with standard error when joined)
  std::string err;        // kPipe standard error
  long peak_rss_kb = 0;
  double cpu_seconds = 0;  // user + system time of the child
};

// Starts the program, feeds its input, collects its output and waits for its
// end. SIGPIPE is ignored in the parent while it feeds the input (the child
// may end before reading it all); the child starts with the disposition the
// parent had before the call.
ProcessResult RunProcess(const ProcessOptions& options);

}  // namespace urok::testing
