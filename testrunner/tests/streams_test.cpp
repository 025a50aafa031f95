// The real programs on the headless display with standard streams that are
// closed, full or endless: input that cannot be read is the end of input (exit
// 2), output that cannot be written is reported (exit 74), and a line of any
// length is read with memory that does not grow with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string Binary(const char* program) { return std::string(UROK_BIN_DIR) + "/" + program; }

// What a standard stream of the child is.
struct Stream {
  enum Kind { kClosed, kFile, kPipe } kind;
  std::string path;  // kFile: opened for reading (fd 0) or writing
};
const Stream kClosed{Stream::kClosed, {}};
Stream File(std::string path) { return {Stream::kFile, std::move(path)}; }
const Stream kPipe{Stream::kPipe, {}};

struct Outcome {
  int exit_code = -1;
  int signal = 0;
  bool hung = false;
  long peak_rss_kb = 0;
  std::string out;  // standard output when it was a pipe
  std::string err;
};

struct RunSpec {
  const char* program = "infotest_a";
  Stream in = kPipe;
  Stream out = kPipe;
  std::string input{};          // written into an input pipe, then its end
  // Written first, instead of being held: `repeat` times `piece` (the child's
  // peak memory counts what the parent holds when it forks).
  std::string piece{};
  std::size_t repeat = 0;
  std::vector<std::pair<const char*, const char*>> env{};
  rlim_t address_space = 0;     // a cap on the child's memory, 0 for none
};

void ReadAll(int fd, std::string& into) {
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) into.append(chunk, static_cast<std::size_t>(n));
}

// Starts the program, feeds its input from a thread, collects its output and
// standard error, and waits for its end; one still running after a generous
// time counts as hung and is killed.
Outcome Start(const RunSpec& run) {
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it read all its input
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2];
  if (run.in.kind == Stream::kPipe) {
    EXPECT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0);
  }
  if (run.out.kind == Stream::kPipe) {
    EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  }
  EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
  const std::string binary = Binary(run.program);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("UROK_TEXT", "dump", 1);
    ::setenv("UROK_FAST", "1", 1);
    ::setenv("UROK_AUDIO", "off", 1);
    ::setenv("UROK_GRAPHICS", "png", 1);
    ::unsetenv("UROK_SHOTS");
    for (const auto& [name, value] : run.env) ::setenv(name, value, 1);
    const auto place = [](const Stream& s, int pipe_end, int fd) {
      if (s.kind == Stream::kClosed) {
        ::close(fd);
      } else if (s.kind == Stream::kPipe) {
        ::dup2(pipe_end, fd);
      } else {
        const int file = ::open(s.path.c_str(), fd == 0 ? O_RDONLY : O_WRONLY);
        ::dup2(file, fd);
        ::close(file);
      }
    };
    place(run.in, in_pipe[0], 0);
    place(run.out, out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    if (run.address_space != 0) {
      const rlimit limit{run.address_space, run.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (in_pipe[0] >= 0) ::close(in_pipe[0]);
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  std::thread feeder([fd = in_pipe[1], &run] {
    if (fd < 0) return;
    const auto write_all = [fd](std::string_view rest) {
      while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    };
    bool open = true;
    for (std::size_t i = 0; open && i < run.repeat; ++i) open = write_all(run.piece);
    if (open) write_all(run.input);
    ::close(fd);
  });
  Outcome outcome;
  std::thread out_reader([&] {
    if (out_pipe[0] >= 0) ReadAll(out_pipe[0], outcome.out);
  });
  std::thread err_reader([&] { ReadAll(err_pipe[0], outcome.err); });
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.hung = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  feeder.join();
  out_reader.join();
  err_reader.join();
  if (out_pipe[0] >= 0) ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peak_rss_kb = usage.ru_maxrss;
  return outcome;
}

// A whole run of infotest_a: surname, title page, 36 answers, the last Enter.
std::string WholeScript(const std::string& surname_line = "Petrenko") {
  std::string s = surname_line + "\n\n";
  for (int i = 0; i < 36; ++i) s += "2\n";
  return s + "\n";
}

// A whole run of pedtest: title page, 21 answers, the last Enter.
std::string PedtestScript() {
  std::string s = "\n";
  for (int i = 0; i < 21; ++i) s += "1\n";
  return s + "\n";
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char kInputEnded[] = "the input ended";
const char kOutputFailed[] = "writing to standard output failed";

TEST(Streams, AClosedStandardInputIsTheEndOfInput) {
  std::vector<const char*> programs = {"infotest_a", "pedtest"};
#ifdef UROK_HAVE_TICKETDRAW
  programs.push_back("ticketdraw");
#endif
  for (const char* program : programs) {
    const Outcome o = Start({.program = program, .in = kClosed});
    EXPECT_FALSE(o.hung) << program;
    EXPECT_EQ(o.exit_code, 2) << program;
    EXPECT_TRUE(Has(o.err, kInputEnded)) << program << ": " << o.err;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 25) << program;
  }
}

TEST(Streams, AClosedStandardInputIsNotTakenByTheShots) {
  // The text shot is the first file opened: it must not become the input.
  const auto dir = std::filesystem::temp_directory_path() / ("urok_streams_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string shots = dir.string();
  const Outcome o = Start({.in = kClosed, .env = {{"UROK_SHOTS", shots.c_str()}}});
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_TRUE(std::filesystem::exists(dir / "001-text.txt"));
  std::filesystem::remove_all(dir);
}

TEST(Streams, AnOutputThatCannotBeWrittenIsReported) {
  const struct {
    const char* name;
    const char* program;
    Stream out;
    std::string input;
    int code;
  } cases[] = {
      {"full, whole run", "infotest_a", File("/dev/full"), WholeScript(), 74},
      {"closed, whole run", "infotest_a", kClosed, WholeScript(), 74},
      {"full, input ended", "infotest_a", File("/dev/full"), "Petrenko\n", 74},
      {"full, Ctrl-C keeps 255", "infotest_a", File("/dev/full"), "Petrenko\n\n1\n\x03\n", 255},
      {"full, pedtest", "pedtest", File("/dev/full"), PedtestScript(), 74},
      {"writable, whole run", "infotest_a", File("/dev/null"), WholeScript(), 0},
  };
  for (const auto& c : cases) {
    const Outcome o = Start({.program = c.program, .out = c.out, .input = c.input});
    EXPECT_FALSE(o.hung) << c.name;
    EXPECT_EQ(o.exit_code, c.code) << c.name << ": " << o.err;
    EXPECT_EQ(Has(o.err, kOutputFailed), c.code != 0) << c.name << ": " << o.err;
  }
}

TEST(Streams, AVeryLongLineIsReadWithBoundedMemory) {
  // A surname of 50 MB, then Esc erasing it and the real surname (Esc then a
  // letter that starts no sequence, as Esc P would). Read whole,
  // the line would need hundreds of MB; streamed through the line editor it
  // needs about what a run with a short surname needs. The sanitizers make
  // each byte slower, so they get a shorter line, and their quarantine of
  // freed memory is turned off: it would fill up with the small buffers of
  // each read and hide what the program itself keeps.
  const std::size_t size = (kSanitized ? 8u : 50u) << 20;
  std::string asan_options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asan_options += ":quarantine_size_mb=0";
  RunSpec run{.input = WholeScript("\x1bKovalenko"), .env = {{"ASAN_OPTIONS", asan_options.c_str()}}};
  const Outcome usual = Start(run);
  ASSERT_EQ(usual.exit_code, 0) << usual.err;

  run.piece = std::string(1 << 16, 'A');
  run.repeat = size >> 16;
  if (!kSanitized) run.address_space = rlim_t{256} << 20;  // the sanitizers reserve far more
  const Outcome o = Start(run);
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "Kovalenko"));
  EXPECT_FALSE(Has(o.out, "AAAA"));
  EXPECT_LT(o.peak_rss_kb, usual.peak_rss_kb + static_cast<long>(size >> 10) / 4)
      << "peak RSS " << o.peak_rss_kb << " kB against " << usual.peak_rss_kb << " kB with a short surname";
}

}  // namespace
