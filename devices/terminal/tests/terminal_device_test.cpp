// The terminal display on a pseudo-terminal: what the program's side sets,
// reads and writes, seen from the terminal's side.
#include "devices/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "devices/keys/key_sources.h"
#include "platform/exit.h"
#include "screen/keys.h"
#include "screen/text_screen.h"

namespace urok {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose far side is read all the time, as a terminal would.
class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        std::lock_guard lock(mutex_);
        output_.append(chunk, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  int slave() const { return slave_; }
  void Type(std::string_view bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void Resize(int columns, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void HangUp() {
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
  }
  // Everything the program side wrote so far, and forgets it.
  std::string Take() {
    std::this_thread::sleep_for(30ms);  // let the reader catch up
    std::lock_guard lock(mutex_);
    return std::exchange(output_, {});
  }
  // Waits (bounded) until the output holds `needle`.
  bool WaitFor(std::string_view needle) {
    for (int i = 0; i < 300; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (output_.find(needle) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

TerminalDevice::Options On(const Pty& pty) {
  TerminalDevice::Options options;
  options.in_fd = options.out_fd = pty.slave();
  options.codeset = "UTF-8";
  options.term = "xterm-256color";
  options.grow_wait_ms = 20;
  return options;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios Modes(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

TEST(RawMode, TurnsOffWhatTheTerminalWouldDoItself) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | IUTF8 | BRKINT | ISTRIP;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  cooked.c_cflag = CS8 | CREAD;
  const termios raw = RawMode(cooked);
  EXPECT_EQ(raw.c_iflag, static_cast<tcflag_t>(IUTF8));
  EXPECT_EQ(raw.c_oflag, static_cast<tcflag_t>(ONLCR));  // OPOST off makes ONLCR moot
  EXPECT_EQ(raw.c_lflag, static_cast<tcflag_t>(ECHOE));
  EXPECT_EQ(raw.c_cflag, cooked.c_cflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(TerminalDevice, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalDevice::Options options;
  options.in_fd = fds[0];
  options.out_fd = fds[1];
  EXPECT_EQ(TerminalDevice::Open(options), nullptr);
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalDevice, RawWhileOpenAndRestoredExactlyAfter) {
  Pty pty;
  const termios before = Modes(pty.slave());
  {
    auto device = TerminalDevice::Open(On(pty));
    ASSERT_NE(device, nullptr);
    const termios raw = Modes(pty.slave());
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_FALSE(SameModes(raw, before));
    ScreenImage image;
    device->Present(image);
    device->Finish(image);
    EXPECT_TRUE(SameModes(Modes(pty.slave()), before));
  }
  EXPECT_TRUE(SameModes(Modes(pty.slave()), before));
  // The last screen stays: no alternate screen; the cursor goes below it.
  const std::string out = pty.Take();
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - ScreenEncoder::Leave(0).size()), ScreenEncoder::Leave(0));
}

TEST(TerminalDevice, RestoredWhenTheProgramEndsEarly) {
  Pty pty;
  const termios before = Modes(pty.slave());
  int code = 0;
  {
    auto device = TerminalDevice::Open(On(pty));
    ASSERT_NE(device, nullptr);
    TextScreen screen(*device);
    code = RunProgram([&] {
      screen.Write("x");
      EndProgram(3);
    });
  }
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(SameModes(Modes(pty.slave()), before));
  EXPECT_TRUE(pty.WaitFor(ScreenEncoder::Leave(1)));  // the row after the x
}

TEST(TerminalDevice, KeysTypedBeforeTheStartCount) {
  Pty pty;
  pty.Type("ab\r");  // still in the terminal's cooked mode: becomes "ab\n"
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  std::vector<int> keys;
  EXPECT_TRUE(device->WaitKeys(device->NowMs(), keys));  // as KeyPressed asks
  EXPECT_EQ(keys, (std::vector<int>{'a', 'b', key::kEnter}));
}

TEST(TerminalDevice, KeysThatTheTerminalWouldTakeArriveAsKeys) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  pty.Type("\x13\x11\x1a\x16\x03");  // Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-V, Ctrl-C
  std::vector<int> keys;
  while (keys.size() < 5 && device->WaitKeys(device->NowMs() + 2000, keys)) {
  }
  EXPECT_EQ(keys, (std::vector<int>{0x13, 0x11, 0x1A, 0x16, key::kBreak}));
}

TEST(TerminalDevice, LoneEscAfterAShortWaitSequenceWhenTheRestFollows) {
  Pty pty;
  auto options = On(pty);
  options.esc_timeout_ms = 300;  // generous, so a busy machine cannot split the sequence
  auto device = TerminalDevice::Open(options);
  ASSERT_NE(device, nullptr);
  std::vector<int> keys;

  pty.Type("\x1b");
  std::thread rest([&] {
    std::this_thread::sleep_for(20ms);
    pty.Type("[A");
  });
  EXPECT_TRUE(device->WaitKeys(TextDevice::kForever, keys));
  rest.join();
  EXPECT_EQ(keys, std::vector<int>{key::kExtended});

  keys.clear();
  pty.Type("\x1b");
  EXPECT_TRUE(device->WaitKeys(TextDevice::kForever, keys));
  EXPECT_EQ(keys, std::vector<int>{key::kEsc});

  keys.clear();
  pty.Type("\x1b");
  // A zero deadline (KeyPressed) still waits for the Esc to be told apart.
  EXPECT_TRUE(device->WaitKeys(device->NowMs(), keys));
  EXPECT_EQ(keys, std::vector<int>{key::kEsc});
}

// Reads keys until `count` came (bounded).
std::vector<int> KeysUntil(TerminalDevice& device, std::size_t count, std::vector<int> keys = {}) {
  while (keys.size() < count && device.WaitKeys(device.NowMs() + 3000, keys)) {
  }
  return keys;
}

TEST(TerminalDevice, AltKeyIsOneIgnoredKey) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  pty.Type("\x1b" "1");  // Alt+1: the terminal sends both bytes at once
  EXPECT_EQ(KeysUntil(*device, 1), std::vector<int>{key::kExtended});
  // On the typed line: Alt+1 neither erases it nor types a 1.
  TextScreen screen(*device);
  pty.Type("ab\x1b" "1c\r");
  EXPECT_EQ(screen.ReadText(255), "abc");
}

TEST(TerminalDevice, ArrowSplitByASlowLinkIsStillOneKey) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));  // the usual wait for a lone Esc
  ASSERT_NE(device, nullptr);
  std::vector<int> keys;
  pty.Type("\x1b");
  // The Esc is read and waits; the rest of the arrow comes 60 ms later,
  // longer than a terminal takes to send one key.
  device->WaitKeys(device->NowMs() + 60, keys);
  pty.Type("[A");
  EXPECT_EQ(KeysUntil(*device, 1, keys), std::vector<int>{key::kExtended});
}

TEST(TerminalDevice, EscTypedBeforeAKeyStillErasesTheLine) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  // Esc, then a key typed after it (as fast as a quick pupil): the Esc key
  // and the key, at once, with no wait for the Esc's time.
  std::vector<int> keys;
  pty.Type("\x1b");
  device->WaitKeys(device->NowMs() + 60, keys);
  pty.Type("1");
  EXPECT_EQ(KeysUntil(*device, 2, keys), (std::vector<int>{key::kEsc, '1'}));
  // A lone Esc: the Esc key once its time is up.
  pty.Type("\x1b");
  EXPECT_EQ(KeysUntil(*device, 1), std::vector<int>{key::kEsc});
  // On the typed line.
  TextScreen screen(*device);
  std::thread typist([&] {
    pty.Type("ab");
    std::this_thread::sleep_for(100ms);
    pty.Type("\x1b");
    std::this_thread::sleep_for(100ms);
    pty.Type("c\r");
  });
  EXPECT_EQ(screen.ReadText(255), "c");
  typist.join();
}

TEST(TerminalDevice, PastedSequencesLeaveTheLineAlone) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  TextScreen screen(*device);
  pty.Type("ab\x1b[1111111111111111111111111111111111111111m\x1b]0;title\x07\x1bP1$r0m\x1b\\"
           "\x1b[M !!\xc2\x9b" "1;5C\x1bOPc\r");
  EXPECT_EQ(screen.ReadText(255), "abc");
}

TEST(TerminalDevice, DeadlinePassesWithoutKeys) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  std::vector<int> keys;
  const auto start = device->NowMs();
  EXPECT_TRUE(device->WaitKeys(start + 30, keys));
  EXPECT_TRUE(keys.empty());
  EXPECT_GE(device->NowMs(), start + 30);
}

TEST(TerminalDevice, NonUtf8TerminalInput) {
  Pty pty;
  auto options = On(pty);
  options.codeset = "KOI8-U";
  auto device = TerminalDevice::Open(options);
  ASSERT_NE(device, nullptr);
  pty.Type("\xF0\xA6\r");  // П і Enter in KOI8-U
  std::vector<int> keys;
  EXPECT_TRUE(device->WaitKeys(TextDevice::kForever, keys));
  EXPECT_EQ(keys, (std::vector<int>{0x8F, 'i', key::kEnter}));
}

TEST(TerminalDevice, DrawsOnlyChangesAfterTheFirstFrame) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  ScreenImage image;
  device->Present(image);
  const std::string first = pty.Take();
  EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_GT(first.size(), 100u);
  image.at(3, 2) = Cell{'Z', 0x1E};
  image.cursor_x = 4;
  image.cursor_y = 2;
  device->Present(image);
  // Down two rows, over three known blanks, the colours, the cell; the cursor
  // is then where the image has it.
  EXPECT_EQ(pty.Take(), "\x1b[?2026h\n\n   \x1b[93;44mZ\x1b[?2026l");
  device->Present(image);
  EXPECT_EQ(pty.Take(), "");
}

TEST(TerminalDevice, ExtraInputHasItsOwnDecoder) {
  Pty pty;
  KeyPump pump;
  auto options = On(pty);
  options.pump = &pump;
  auto device = TerminalDevice::Open(options);
  ASSERT_NE(device, nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  KeyPipe window(fds[0]);
  KeySourceRegistration registration(pump, window);
  pty.Type("\x1b");  // an unfinished Esc on the terminal...
  ASSERT_EQ(write(fds[1], "\xD0\xAF\x1b[B", 5), 5);  // ...does not mix with the window's bytes
  std::vector<int> keys;
  while (keys.size() < 3 && device->WaitKeys(device->NowMs() + 2000, keys)) {
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{key::kEsc, 0x9F, key::kExtended}));
  close(fds[1]);  // the window went away: its input ends, the terminal's does not
  keys.clear();
  EXPECT_TRUE(device->WaitKeys(device->NowMs() + 20, keys));
  registration.Reset();
  close(fds[0]);
}

TEST(TerminalDevice, AHangUpEndsTheProgramAsSighupDoes) {
  // No SIGHUP comes here (the pseudo-terminal is not this process's
  // controlling terminal): the end of the terminal's input alone is a hang-up.
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  TextScreen screen(*device);
  pty.HangUp();
  int signo = 0;
  const int code = RunProgram([&] { screen.ReadLn(); }, &signo);
  EXPECT_EQ(code, 128 + SIGHUP);
  EXPECT_EQ(signo, SIGHUP);
}

TEST(TerminalDevice, AWriteThatFailsIsKeptForTheRunToReport) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  ScreenImage image;
  device->Present(image);
  EXPECT_EQ(device->OutputError(), 0);
  pty.HangUp();
  image.at(0, 0).ch = 'x';  // a change to draw
  device->Present(image);
  EXPECT_EQ(device->OutputError(), EIO);
}

TEST(TerminalDevice, SigintWakesAWaitForKeys) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  for (const std::int64_t deadline : {TextDevice::kForever, device->NowMs() + 60'000}) {
    std::thread sender([] {
      std::this_thread::sleep_for(30ms);
      kill(getpid(), SIGINT);
    });
    std::vector<int> keys;
    EXPECT_TRUE(device->WaitKeys(deadline, keys));  // returns long before the deadline
    sender.join();
    EXPECT_TRUE(device->BreakRequested());
    EXPECT_FALSE(device->BreakRequested());  // taken once
  }
}

TEST(TerminalDevice, SigintEndsADelayWithCtrlBreak) {
  Pty pty;
  const termios before = Modes(pty.slave());
  int code = 0;
  {
    auto device = TerminalDevice::Open(On(pty));
    ASSERT_NE(device, nullptr);
    TextScreen screen(*device);
    std::thread sender([] {
      std::this_thread::sleep_for(30ms);
      kill(getpid(), SIGINT);
    });
    code = RunProgram([&] { screen.Delay(60'000); });
    sender.join();
  }
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(pty.WaitFor("^C"));
  EXPECT_TRUE(SameModes(Modes(pty.slave()), before));
}

TEST(TerminalDevice, SigtermEndsTheProgramAndRestores) {
  Pty pty;
  const termios before = Modes(pty.slave());
  int code = 0;
  {
    auto device = TerminalDevice::Open(On(pty));
    ASSERT_NE(device, nullptr);
    TextScreen screen(*device);
    std::thread sender([] {
      std::this_thread::sleep_for(30ms);
      kill(getpid(), SIGTERM);
    });
    code = RunProgram([&] { screen.ReadLn(); });
    sender.join();
  }
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_TRUE(SameModes(Modes(pty.slave()), before));
}

TEST(TerminalDevice, EveryEndingSignalEndsTheProgramTheOrdinaryWay) {
  for (const int signo : {SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, SIGXCPU, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    Pty pty;
    const termios before = Modes(pty.slave());
    int code = 0;
    int ended_by = 0;
    {
      auto device = TerminalDevice::Open(On(pty));
      ASSERT_NE(device, nullptr);
      TextScreen screen(*device);
      std::thread sender([signo] {
        std::this_thread::sleep_for(30ms);
        kill(getpid(), signo);
      });
      code = RunProgram([&] { screen.ReadLn(); }, &ended_by);
      sender.join();
    }
    EXPECT_EQ(code, 128 + signo) << signo;
    EXPECT_EQ(ended_by, signo);
    EXPECT_TRUE(SameModes(Modes(pty.slave()), before)) << signo;
  }
}

TEST(TerminalDevice, ResizeRepaintsEverything) {
  Pty pty;
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  ScreenImage image;
  image.at(0, 0) = Cell{'Q', 0x07};
  device->Present(image);
  pty.Take();
  std::thread sender([&] {
    std::this_thread::sleep_for(30ms);
    pty.Resize(100, 30);
    kill(getpid(), SIGWINCH);
  });
  std::vector<int> keys;
  device->WaitKeys(device->NowMs() + 300, keys);
  sender.join();
  const std::string out = pty.Take();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find('Q'), std::string::npos);
}

TEST(TerminalDevice, TooSmallAsksToGrowThenWaitsWithANotice) {
  Pty pty(80, 24);
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(pty.WaitFor("\x1b[8;25;80t"));
  std::thread grower([&] {
    ASSERT_TRUE(pty.WaitFor("80×25"));  // the notice is up: now grow
    pty.Type("k");                      // a key typed meanwhile is kept
    std::this_thread::sleep_for(30ms);
    pty.Resize(80, 25);
    kill(getpid(), SIGWINCH);
  });
  ScreenImage image;
  image.at(0, 0) = Cell{'Q', 0x07};
  device->Present(image);  // holds until the terminal is large enough
  grower.join();
  const std::string out = pty.Take();
  const auto notice = out.find("Please enlarge the terminal to 80×25");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(out.find('Q', notice), std::string::npos);
  std::vector<int> keys;
  EXPECT_TRUE(device->WaitKeys(device->NowMs(), keys));
  EXPECT_EQ(keys, std::vector<int>{'k'});
}

TEST(TerminalDevice, CtrlCWhileTooSmallStopsTheWait) {
  Pty pty(40, 10);
  auto device = TerminalDevice::Open(On(pty));
  ASSERT_NE(device, nullptr);
  std::thread typist([&] {
    ASSERT_TRUE(pty.WaitFor("80×25"));
    pty.Type("\x03");
  });
  device->Present(ScreenImage{});
  typist.join();
  std::vector<int> keys;
  EXPECT_TRUE(device->WaitKeys(device->NowMs(), keys));
  EXPECT_EQ(keys, std::vector<int>{key::kBreak});
}

TEST(TerminalDevice, CrashRestoresTheTerminal) {
  for (const int signo : {SIGSEGV, SIGABRT, SIGFPE}) {
    Pty pty;
    const termios before = Modes(pty.slave());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto device = TerminalDevice::Open(On(pty));
      if (!device) _exit(10);
      device->Present(ScreenImage{});
      raise(signo);
      _exit(11);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Dies of the signal (or, under a sanitizer, by its report's exit code).
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11)) << signo;
    EXPECT_TRUE(SameModes(Modes(pty.slave()), before)) << signo;
    EXPECT_TRUE(pty.WaitFor(ScreenEncoder::Leave())) << signo;
  }
}

}  // namespace
}  // namespace urok
