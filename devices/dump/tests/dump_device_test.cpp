// The headless display: piped lines streamed into keys, handed over only while
// the program waits for a line, inputs and outputs that end or fail.
#include "devices/dump/dump_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "devices/keys/key_sources.h"
#include "platform/exit.h"
#include "screen/keys.h"
#include "screen/text_screen.h"

namespace urok {
namespace {

constexpr int kEnter = key::kEnter;

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;  // with the end of input after the bytes
};

const LinesCase kLinesCases[] = {
    {"lines", "ab\ncd\n", {'a', 'b', kEnter, 'c', 'd', kEnter}},
    {"CR LF is one Enter", "ab\r\ncd\r\n", {'a', 'b', kEnter, 'c', 'd', kEnter}},
    {"empty lines", "\n\r\n\n", {kEnter, kEnter, kEnter}},
    {"last line without line feed", "ab\ncd", {'a', 'b', kEnter, 'c', 'd', kEnter}},
    {"last line ending in CR", "ab\r", {'a', 'b', kEnter}},
    {"a CR alone inside a line", "a\rb\n", {'a', kEnter, 'b', kEnter}},
    {"CR CR LF", "a\r\r\n", {'a', kEnter, kEnter}},
    {"UTF-8", "Яі\n", {0x9F, 'i', kEnter}},
    {"a character cut by the line end", "x\xD0\n\xAFy", {'x', kEnter, 'y', kEnter}},
    {"a sequence cut by the line end", "\x1b[12\nq\n", {kEnter, 'q', kEnter}},
    {"Esc at the line end", "ab\x1b\n", {'a', 'b', key::kEsc, kEnter}},
    {"editing keys pass", "a\x7f\x08\x01\x04\x06\x03\n", {'a', 8, 8, 1, 4, 6, key::kBreak, kEnter}},
    {"nothing", "", {}},
};

std::vector<int> FeedInPieces(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  PipedLines lines;
  std::vector<int> keys;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    lines.Feed(bytes.substr(from, cut - from), keys);
    from = cut;
  }
  lines.Feed(bytes.substr(from), keys);
  lines.End(keys);
  return keys;
}

TEST(PipedLines, KeysOfEachLine) {
  for (const auto& c : kLinesCases) EXPECT_EQ(FeedInPieces(c.bytes, {}), c.keys) << c.name;
}

TEST(PipedLines, TheSameKeysHoweverTheBytesAreSplit) {
  for (const auto& c : kLinesCases) {
    const std::size_t n = c.bytes.size();
    for (std::size_t i = 0; i <= n; ++i) {
      for (std::size_t j = i; j <= n; ++j) {
        EXPECT_EQ(FeedInPieces(c.bytes, {i, j}), c.keys) << c.name << " cut at " << i << " and " << j;
      }
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < n; ++i) every_byte.push_back(i);
    EXPECT_EQ(FeedInPieces(c.bytes, every_byte), c.keys) << c.name << " byte by byte";
  }
}

// Bytes written into a pipe by a thread, as a script would pipe them.
class PipeInput {
 public:
  explicit PipeInput(std::string bytes) {
    ::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writer with EPIPE
    EXPECT_EQ(::pipe(fds_), 0);
    writer_ = std::thread([this, bytes = std::move(bytes)] {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        const ssize_t n = ::write(fds_[1], rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(fds_[1]);
    });
  }
  ~PipeInput() {
    ::close(fds_[0]);
    writer_.join();
  }
  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

int NullOut() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

TEST(DumpDevice, KeysWaitForTheProgramToAskForALine) {
  PipeInput input("Ivan\r\nPetro\n");
  const int out = NullOut();
  DumpDevice device(input.fd(), out);
  TextScreen screen(device, {.fast = true});
  EXPECT_FALSE(screen.KeyPressed());  // the lines are there, but not typed yet
  screen.Delay(50);
  EXPECT_EQ(screen.ReadText(255), "Ivan");
  screen.ReadLn();
  EXPECT_FALSE(screen.KeyPressed());  // the next line is not handed over early
  EXPECT_EQ(screen.ReadText(255), "Petro");
  screen.ReadLn();
  EXPECT_EQ(RunProgram([&] { screen.ReadLn(); }), kExitInputEnded);
  ::close(out);
}

TEST(DumpDevice, AVeryLongLineKeepsTheEditorsRulesAndIsNeverHeldWhole) {
  // 1 MB lines: the editor keeps 126 characters, and the Backspace and Esc
  // that come after them still act on the line.
  const std::string mb(1 << 20, 'a');
  PipeInput input(mb + "\x08\x08\x08" "b\n" + mb + "\x1bok\n" + mb);
  const int out = NullOut();
  DumpDevice device(input.fd(), out);
  TextScreen screen(device, {.fast = true});
  EXPECT_EQ(screen.ReadText(255), std::string(123, 'a') + "b");
  EXPECT_LE(device.held(), DumpDevice::kChunk + 1);
  screen.ReadLn();
  EXPECT_EQ(screen.ReadText(255), "ok");
  EXPECT_LE(device.held(), DumpDevice::kChunk + 1);
  screen.ReadLn();
  EXPECT_EQ(screen.ReadText(255), std::string(126, 'a'));  // the last line, ended by the end of input
  ::close(out);
}

// A full line: the printable ASCII at the start of what comes gives no keys,
// since the editor would ignore them; from the first other byte on, every key
// comes as before.
TEST(PipedLines, AFullLinePassesOverLeadingPrintableBytesOnly) {
  const struct {
    const char* name;
    std::string held;   // fed first, with the line not full
    std::string bytes;  // fed with the line full
    std::vector<int> keys;
  } cases[] = {
      {"the rest of the line", "", "aaaa zz~\n", {kEnter}},
      {"up to a Backspace", "", "aaa\x08" "bc\n", {key::kBackspace, 'b', 'c', kEnter}},
      {"up to DEL", "", "aaa\x7f" "b", {key::kBackspace, 'b', kEnter}},  // the end of input ends the line
      {"up to Esc, then as usual", "", "aa\x1b" "bc\n", {key::kEsc, 'b', 'c', kEnter}},
      {"a sequence after it", "", "aa\x1b[Ab\n", {key::kExtended, 'b', kEnter}},
      {"up to Ctrl-C", "", "aa\x03", {key::kBreak, kEnter}},
      {"up to a CR", "", "aa\rb\n", {kEnter, 'b', kEnter}},
      {"UTF-8 is decoded", "", "aЯb\n", {0x9F, 'b', kEnter}},
      {"a CR held from before", "x\r", "ab\n", {'x', kEnter, 'a', 'b', kEnter}},
      {"a sequence under way", "\x1b[1", "2~ab\n", {key::kExtended, 'a', 'b', kEnter}},
      {"an Esc held", "\x1b", "[Bq\n", {key::kExtended, 'q', kEnter}},
      {"a character under way", "\xD0", "\xAFz\n", {0x9F, 'z', kEnter}},
      {"a line end first", "", "\nab\n", {kEnter, 'a', 'b', kEnter}},
  };
  for (const auto& c : cases) {
    PipedLines lines;
    std::vector<int> keys;
    lines.Feed(c.held, keys);
    const std::string_view bytes = c.bytes;
    lines.Feed(bytes.substr(lines.PassOverPrintable(bytes)), keys);
    lines.End(keys);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

// What the program reads when nothing is passed over: the same device with
// the hint of a full line ignored.
class DecodingEveryByte : public DumpDevice {
 public:
  using DumpDevice::DumpDevice;
  void LineFull(bool) override {}
};

// Every line, edited after its 126th character in every way, read in pieces
// cut at every few bytes: the program reads the same lines, and the screen
// shows the same, with or without passing over the bytes of a full line.
TEST(DumpDevice, PassingOverAFullLineChangesNothingTheProgramSees) {
  const std::string full(130, 'a');
  const std::string lines[] = {
      full + "bbbb",
      full + "\x08\x08x",
      full + "\x7fy",
      full + "\x1bnew",
      full + "\x01" "again",
      full + "\x13z",
      full + "\x04\x06",
      full + "\x1b[A\x1b[Bq\x08w",
      full + "\x1b]0;title\x07t",
      full + "ЯЇ\x08і",
      full + "\x02\x1a\x08r",
      full + "\r" + "second",
      std::string(126, 'c') + "\x08" + std::string(40, 'd') + "\x1b" + std::string(300, 'e'),
      "short",
      full,
  };
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}, input.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    std::vector<std::string> seen[2];
    std::string shown[2];
    for (const bool passing_over : {false, true}) {
      int fds[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);  // one write, one read
      std::thread writer([&input, piece, fd = fds[1]] {
        for (std::size_t at = 0; at < input.size(); at += piece) {
          const std::size_t n = std::min(piece, input.size() - at);
          // MSG_NOSIGNAL: once the reader has stopped reading, a write fails
          // instead of raising SIGPIPE.
          if (::send(fd, input.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
        }
        ::shutdown(fd, SHUT_WR);
      });
      std::unique_ptr<DumpDevice> device = passing_over ? std::make_unique<DumpDevice>(fds[0], -1)
                                                        : std::make_unique<DecodingEveryByte>(fds[0], -1);
      TextScreen screen(*device, {.fast = true});
      for (std::size_t i = 0; i < std::size(lines); ++i) {
        seen[passing_over].push_back(screen.ReadText(255));
        screen.ReadLn();
      }
      shown[passing_over] = ScreenText(screen.image());
      // A line end inside a line (the CR) makes more lines than are read here:
      // the rest stays unread, and a writer blocked on the full socket must
      // be let go, or it waits for ever.
      ::shutdown(fds[0], SHUT_RDWR);
      writer.join();
      ::close(fds[0]);
      ::close(fds[1]);
    }
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(seen[1][1], std::string(124, 'a') + "x");
  }
}

TEST(DumpDevice, TheRestOfAFullLineIsNotTypedKeyByKey) {
  const std::string mb(1 << 20, 'a');
  PipeInput input(mb + "\n" + mb + "\x08" "b\n");
  const int out = NullOut();
  DumpDevice device(input.fd(), out);
  TextScreen screen(device, {.fast = true});
  EXPECT_EQ(screen.ReadText(255), std::string(126, 'a'));
  screen.ReadLn();
  EXPECT_EQ(screen.ReadText(255), std::string(125, 'a') + "b");
  // 126 characters, a Backspace, a "b" and two Enters; at most one read's
  // worth more, from the read that filled each line.
  EXPECT_LE(device.handed_over(), 2 * (126 + DumpDevice::kChunk) + 4);
  ::close(out);
}

TEST(DumpDevice, CtrlCInALineComesAfterTheKeysBeforeItHoweverTheyWereRead) {
  // Whether "ab" came in the read with the Ctrl-C or in one before it, the
  // keys before Ctrl-C are typed (echoed) and then the program ends.
  for (const auto& pieces : {std::vector<std::string>{"ab\x03\n"}, {"a", "b\x03\n"}, {"ab", "\x03"}}) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);  // one write, one read
    for (const std::string& piece : pieces) ASSERT_EQ(::write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    ::shutdown(fds[1], SHUT_WR);
    DumpDevice device(fds[0], -1);
    TextScreen screen(device, {.fast = true});
    EXPECT_EQ(RunProgram([&] { screen.ReadLn(); }), kExitBreak);
    EXPECT_EQ(RowText(screen.image(), 1), "ab^C") << pieces.size() << " reads";
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

// Runs `body` on a thread and says whether it ended within a generous time
// (a spinning loop never would; the thread is then left behind).
bool EndsInTime(std::function<void()> body) {
  auto done = std::make_shared<std::promise<void>>();
  auto ended = done->get_future();
  std::thread([body = std::move(body), done] {
    body();
    done->set_value();
  }).detach();
  return ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST(DumpDevice, AClosedInputIsTheEndOfInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  const int closed = fds[0];  // no longer open: poll() says POLLNVAL
  auto bad_input = std::make_shared<bool>(false);
  EXPECT_TRUE(EndsInTime([closed, bad_input] {
    DumpDevice device(closed, -1);
    std::vector<int> keys;
    *bad_input = !device.WaitKeys(TextDevice::kForever, keys) && keys.empty();
  }));
  EXPECT_TRUE(*bad_input);
}

TEST(DumpDevice, AClosedExtraInputIsDropped) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);  // standard input: already at its end
  int extra[2];
  ASSERT_EQ(::pipe(extra), 0);
  ::close(extra[0]);
  ::close(extra[1]);
  auto code = std::make_shared<int>(-1);
  EXPECT_TRUE(EndsInTime([in = fds[0], closed = extra[0], code] {
    KeyPump pump;
    DumpDevice device(in, -1, &pump);
    KeyPipe window(closed);  // a window's keys whose descriptor went away
    KeySourceRegistration registration(pump, window);
    TextScreen screen(device, {.fast = true});
    *code = RunProgram([&] { screen.ReadLn(); });
    ::close(in);
  }));
  EXPECT_EQ(*code, kExitInputEnded);
}

TEST(DumpDevice, AnOutputFailureIsKept) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // what a closed stdout is held with
  const struct {
    int fd;
    int error;
  } cases[] = {{full, ENOSPC}, {read_only, EBADF}};
  for (const auto& c : cases) {
    DumpDevice device(-1, c.fd);
    EXPECT_EQ(device.OutputError(), 0);
    device.Finish(ScreenImage{});
    EXPECT_EQ(device.OutputError(), c.error);
  }
  ::close(full);
  ::close(read_only);
}

}  // namespace
}  // namespace urok

namespace urok {
namespace {

// Ctrl-C at a terminal that the headless display reads in its own line mode
// (TERM=dumb), or typed at a shell pipeline, comes as SIGINT: it is Ctrl-Break,
// "^C" and exit code 255, whether the program waits for a line or pauses.
TEST(DumpDevice, SigintIsCtrlBreakOnceCaught) {
  for (const bool waiting_for_a_line : {true, false}) {
    SCOPED_TRACE(waiting_for_a_line ? "waiting for a line" : "in a pause");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    DumpDevice device(fds[0], -1);
    device.CatchSignals();
    TextScreen screen(device);
    std::thread interrupt([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(::getpid(), SIGINT);
    });
    const int code = RunProgram([&] {
      screen.Write(std::string_view("Ivan"));
      if (waiting_for_a_line) {
        screen.ReadLn();
      } else {
        screen.Delay(60'000);
      }
    });
    interrupt.join();
    EXPECT_EQ(code, kExitBreak);
    EXPECT_EQ(RowText(screen.image(), 1), "Ivan^C");
    close(fds[0]);
    close(fds[1]);
  }
}

}  // namespace
}  // namespace urok
