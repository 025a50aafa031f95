// A text program as a process on a pseudo-terminal, as a terminal runs it:
// the signals that end it, a terminal that hangs up under it, and a terminal
// that cannot address the cursor. The program is the typing demo, which runs
// the text screen service the way every text program does.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devices/terminal/terminal_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Env {
  const char* name;
  const char* value;  // nullptr: unset
};

termios Modes(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

// The demo on a new 80x25 pseudo-terminal in a session of its own. The test
// keeps the terminal's side open to read the modes and the output.
class DemoOnPty {
 public:
  // `leader`: the demo leads the session, as when a terminal runs it directly
  // (the kernel then sends it SIGHUP when the terminal hangs up). Otherwise a
  // parent that ignores hang-ups leads the session, so that the demo only
  // sees its terminal go away; the parent reports the demo's status.
  explicit DemoOnPty(const std::vector<Env>& env, bool leader = true) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    before_ = Modes(slave_);
    int report[2] = {-1, -1};
    if (!leader && pipe(report) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Every signal at its default and none blocked, as a shell starts a program.
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      close(master_);
      for (const Env& e : env) {
        if (e.value) setenv(e.name, e.value, 1);
        else unsetenv(e.name);
      }
      if (!leader) {
        close(report[0]);
        signal(SIGHUP, SIG_IGN);
        const pid_t demo = fork();
        if (demo == 0) {
          signal(SIGHUP, SIG_DFL);
          Exec();
        }
        int status = 0;
        waitpid(demo, &status, 0);
        [[maybe_unused]] const ssize_t n = write(report[1], &status, sizeof status);
        _exit(0);
      }
      Exec();
    }
    if (!leader) {
      close(report[1]);
      report_ = report[0];
    }
  }

  ~DemoOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, report_}) {
      if (fd >= 0) close(fd);
    }
  }

  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }
  // The terminal's modes before the demo started.
  const termios& before() const { return before_; }
  const std::string& output() const { return output_; }

  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the output until it holds `text`; false after 10 s.
  bool WaitFor(std::string_view text) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > until) return false;
      ReadSome(100);
    }
    return true;
  }

  // The terminal goes away: its side is closed.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  // The demo's wait status, reading its output meanwhile so that it never
  // blocks on writing. A demo still running after 20 s is killed.
  int Wait() {
    const auto until = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    for (;;) {
      if (report_ >= 0) {
        pollfd p{report_, POLLIN, 0};
        if (poll(&p, 1, 10) == 1 && read(report_, &status, sizeof status) == sizeof status) break;
      } else if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      ReadSome(10);
      if (Clock::now() > until) {
        ADD_FAILURE() << "the demo did not end; output so far: " << output_;
        return -1;
      }
    }
    if (master_ >= 0) {
      while (ReadSome(0)) {
      }
    }
    return status;
  }

 private:
  [[noreturn]] void Exec() {
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    execl(UROK_TYPING_DEMO, UROK_TYPING_DEMO, static_cast<char*>(nullptr));
    _exit(127);
  }

  // Reads what the demo wrote, waiting up to `ms`; false when nothing came.
  bool ReadSome(int ms) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return false;
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
};

const std::vector<Env> kTerminal = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", nullptr},
                                    {"UROK_TEXT", nullptr},      {"UROK_AUDIO", "off"}, {"UROK_SHOTS", nullptr}};

// The signals whose default action ends a process, except SIGINT (the break
// key, ending with 255), SIGKILL (not catchable), and SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT (the crash test of the terminal display).
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

TEST(TerminalProcess, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  for (const int signo : EndingSignals()) {
    SCOPED_TRACE(std::to_string(signo) + " " + strsignal(signo));
    DemoOnPty demo(kTerminal);
    const termios& before = demo.before();
    ASSERT_TRUE(demo.WaitFor("Прiзвище: ")) << demo.output();
    ASSERT_FALSE(SameModes(Modes(demo.slave()), before));  // raw while it runs
    kill(demo.pid(), signo);
    const int status = demo.Wait();
    // The parent sees the program ended by that very signal...
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << Describe(status);
    // ...and the terminal exactly as it was, the cursor below what it shows.
    EXPECT_TRUE(SameModes(Modes(demo.slave()), before));
    bool left = false;
    for (int rows = 0; rows <= urok::ScreenImage::kRows; ++rows) {
      left = left || demo.output().ends_with(urok::ScreenEncoder::Leave(rows));
    }
    EXPECT_TRUE(left);
  }
}

TEST(TerminalProcess, AHangUpIsAlwaysReportedAsSighup) {
  // Whether the hang-up signal or the end of the terminal's input reaches the
  // program first is a race: the outcome must not depend on it.
  for (const bool leader : {true, false}) {
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE((leader ? "leading the session, run " : "under a session leader, run ") + std::to_string(run));
      DemoOnPty demo(kTerminal, leader);
      ASSERT_TRUE(demo.WaitFor("Прiзвище: ")) << demo.output();
      demo.HangUp();
      const int status = demo.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << Describe(status);
    }
  }
}

TEST(TerminalProcess, ATerminalWithoutCursorAddressingGetsPlainText) {
  struct Case {
    const char* term;  // nullptr: unset
    const char* text;  // UROK_TEXT
    bool drawn;        // the terminal display, with escape sequences
  };
  for (const Case& c : {Case{"dumb", nullptr, false}, Case{nullptr, nullptr, false}, Case{"", nullptr, false},
                        Case{"dumb", "terminal", true}, Case{"xterm-256color", nullptr, true}}) {
    SCOPED_TRACE(std::string("TERM=") + (c.term ? c.term : "(unset)") + " UROK_TEXT=" + (c.text ? c.text : "(unset)"));
    std::vector<Env> env = kTerminal;
    env.push_back({"TERM", c.term});
    env.push_back({"UROK_TEXT", c.text});
    DemoOnPty demo(env);
    demo.Type("Ok\r\r");  // a surname, then the last Enter; typed ahead
    const int status = demo.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << demo.output();
    const std::string& out = demo.output();
    EXPECT_NE(out.find("Ви ввели: "), std::string::npos) << out;
    if (c.drawn) {
      EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << out;
    } else {
      // The last screen as lines of text: no escape sequence at all, the
      // heading on its own first line.
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
      EXPECT_NE(out.find("\n  Перевiрка термiналу"), std::string::npos) << out;
      EXPECT_NE(out.find("Ви ввели: Ok"), std::string::npos) << out;
    }
  }
}

}  // namespace
