/*
 * Runs one child process from fork to reaping without blocking on any single stream: a poll loop
 * feeds standard input and collects output while wait4 checks for the child's end. RunProcess
 * builds pipes, arguments and environment before the fork, so the child has just its streams and
 * limits to set before exec. Feeder supplies the input, ReadSome drains the output, and a
 * descriptor of -1 marks a stream that is absent or finished.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace urok::testing {
namespace {

// The test's environment with the given settings applied, as NAME=VALUE.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : options.env) {
    // The "=" belongs to the prefix so that setting HOME leaves HOMEDIR=/x alone. Old entries go
    // first, so the last setting of a name wins.
    const std::string prefix = name + "=";
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
    if (value) env.push_back(prefix + *value);
  }
  return env;
}

// The pointers lead into `strings`, which must stay alive and unchanged until exec; execve needs
// the null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The reset to -1 makes a second call do nothing, so exit paths can close every descriptor without
// tracking which are open.
void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child, between fork and exec: makes `target` what `stream` says.
// Only calls that are safe there.
void Place(const ChildStream& stream, int pipe_end, int target) {
  int fd = -1;
  switch (stream.kind) {
    case ChildStream::kClosed:
      ::close(target);
      return;
    case ChildStream::kPipe:
      ::dup2(pipe_end, target);
      return;
    case ChildStream::kFd:
      ::dup2(stream.fd, target);
      return;
    case ChildStream::kNull:
      fd = ::open("/dev/null", target == 0 ? O_RDONLY : O_WRONLY);
      break;
    case ChildStream::kFile:
      fd = ::open(stream.path.c_str(), target == 0 ? O_RDONLY : O_WRONLY);
      break;
  }
  // The parent sees a file that cannot be opened as exit code 127, the same as a failed exec.
  if (fd < 0) ::_exit(127);
  // open returns the lowest free number, which may be `target` itself if that stream was closed;
  // closing it then would lose the stream.
  if (fd != target) {
    ::dup2(fd, target);
    ::close(fd);
  }
}

// Writes the given input piece by piece as the pipe takes it.
class Feeder {
 public:
  // Advancing here makes done() true from the start when there is nothing to write.
  explicit Feeder(const ProcessOptions& options) : options_(options) { Advance(); }

  bool done() const { return done_; }

  // Writes what the pipe takes now; false once the reader has gone.
  bool WriteSome(int fd) {
    while (!done_) {
      const ssize_t n = ::write(fd, rest_.data(), rest_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      // With SIGPIPE ignored, a vanished reader shows up here as a failed write instead of ending
      // the parent.
      if (n <= 0) return false;
      rest_.remove_prefix(static_cast<std::size_t>(n));
      if (rest_.empty()) Advance();
    }
    return true;
  }

 private:
  // Moves to the next non-empty text, so `rest_` is empty only when done. With repeat 2, piece
  // "ab" and input "c" the child reads "ababc".
  void Advance() {
    while (rest_.empty() && !done_) {
      if (pieces_written_ < options_.repeat) {
        ++pieces_written_;
        rest_ = options_.piece;
      } else if (!input_taken_) {
        input_taken_ = true;
        rest_ = options_.input;
      } else {
        done_ = true;
      }
    }
  }

  // `rest_` points into these options' strings, so they must outlive the feeder.
  const ProcessOptions& options_;
  std::string_view rest_;
  std::size_t pieces_written_ = 0;
  bool input_taken_ = false;
  bool done_ = false;
};

// Reads what is there now; closes the descriptor at its end.
void ReadSome(int& fd, std::string& into) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The pipe is empty for now but still has a writer, so the descriptor stays open for the next
    // poll.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseIfOpen(fd);
    return;
  }
}

}  // namespace

ProcessResult RunProcess(const ProcessOptions& options) {
  ProcessResult result;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGPIPE, &ignore, &before);

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  const bool pipe_in = options.in.kind == ChildStream::kPipe;
  const bool pipe_out = options.out.kind == ChildStream::kPipe;
  const bool pipe_err = !options.err_to_out && options.err.kind == ChildStream::kPipe;
  // O_CLOEXEC drops the original pipe ends at exec, while the dup2 copies stay. Otherwise the
  // child would hold the write end of its own input and never see it end.
  if ((pipe_in && ::pipe2(in_pipe, O_CLOEXEC) != 0) || (pipe_out && ::pipe2(out_pipe, O_CLOEXEC) != 0) ||
      (pipe_err && ::pipe2(err_pipe, O_CLOEXEC) != 0)) {
    for (int* fd : {&in_pipe[0], &in_pipe[1], &out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]}) CloseIfOpen(*fd);
    ::sigaction(SIGPIPE, &before, nullptr);
    return result;
  }

  std::vector<std::string> arg_strings{options.program};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv = Pointers(arg_strings);
  std::vector<std::string> env_strings = ChildEnvironment(options);
  std::vector<char*> envp = Pointers(env_strings);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sigaction(SIGPIPE, &before, nullptr);
    Place(options.in, in_pipe[0], 0);
    Place(options.out, out_pipe[1], 1);
    // Standard output must be placed first, because descriptor 2 copies whatever 1 is at this
    // point.
    if (options.err_to_out) {
      ::dup2(1, 2);
    } else {
      Place(options.err, err_pipe[1], 2);
    }
    if (options.address_space != 0) {
      const rlimit limit{options.address_space, options.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(options.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // The parent gives up the child's ends; if it kept the write ends, reading the output would
  // never reach its end.
  CloseIfOpen(in_pipe[0]);
  CloseIfOpen(out_pipe[1]);
  CloseIfOpen(err_pipe[1]);
  if (pid < 0) {
    for (int* fd : {&in_pipe[1], &out_pipe[0], &err_pipe[0]}) CloseIfOpen(*fd);
    ::sigaction(SIGPIPE, &before, nullptr);
    return result;
  }
  if (options.started) options.started(pid);

  int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
  // Non-blocking ends let the loop get back to the exit and deadline checks however much data
  // moves.
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  Feeder feeder(options);
  if (in_fd >= 0 && feeder.done()) CloseIfOpen(in_fd);

  int status = 0;
  rusage usage{};
  bool exited = false;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  for (;;) {
    if (!exited && ::wait4(pid, &status, WNOHANG, &usage) == pid) {
      exited = true;
      CloseIfOpen(in_fd);
    }
    // Output may remain in the pipes after the child's exit, so the loop goes on until both are
    // read to the end.
    if (exited && out_fd < 0 && err_fd < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      if (!exited) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        result.peak_rss_kb = usage.ru_maxrss;
        for (int* fd : {&in_fd, &out_fd, &err_fd}) CloseIfOpen(*fd);
        ::sigaction(SIGPIPE, &before, nullptr);
        return result;
      }
      break;  // the output is still held open by some other process
    }
    pollfd fds[3];
    // With no stream left open, poll is just a 5 ms sleep between exit checks.
    nfds_t count = 0;
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
    ::poll(fds, count, 5);
    for (nfds_t i = 0; i < count; ++i) {
      // Hang-ups and errors also set revents, so the read or write below discovers them and closes
      // the stream.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        if (!feeder.WriteSome(in_fd) || feeder.done()) CloseIfOpen(in_fd);
      } else if (fds[i].fd == out_fd) {
        ReadSome(out_fd, result.out);
      } else if (fds[i].fd == err_fd) {
        ReadSome(err_fd, result.err);
      }
    }
  }
  for (int* fd : {&in_fd, &out_fd, &err_fd}) CloseIfOpen(*fd);
  ::sigaction(SIGPIPE, &before, nullptr);

  // A child ended by a signal of its own counts as finished too, with exit_code left at -1.
  result.finished = true;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peak_rss_kb = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return result;
}

}  // namespace urok::testing
