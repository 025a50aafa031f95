// The programs as processes: exit codes, standard output, the wait, the shots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/process.h"

namespace {

struct Outcome {
  bool finished = false;
  int exit_code = -1;
  int signal = 0;  // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Where the program's standard output goes.
constexpr int kCapture = -2;  // a pipe read back into Outcome::out
constexpr int kClosed = -1;   // closed

// Runs `program` with the given environment settings (the UROK_ ones not
// given are removed), `stdin_fd` as its standard input (kClosed: closed) and
// its standard output as `stdout_fd` says. A program still running after a
// generous while is killed and reported as not finished. `started` is called
// with the process id while it runs.
Outcome RunProgramFile(const char* program, const std::vector<std::pair<std::string, std::string>>& env, int stdin_fd,
                       int stdout_fd = kCapture, const std::function<void(pid_t)>& started = {}) {
  using namespace urok::testing;
  ProcessOptions options{.program = program,
                   .in = stdin_fd == kClosed ? ClosedStream() : FdStream(stdin_fd),
                   .out = stdout_fd == kCapture ? PipeStream() : stdout_fd == kClosed ? ClosedStream() : FdStream(stdout_fd),
                   .timeout = std::chrono::seconds(30),
                   .started = started};
  for (const char* name : {"UROK_GRAPHICS", "UROK_SHOTS", "UROK_TEXT", "UROK_FAST", "DISPLAY", "WAYLAND_DISPLAY"}) {
    options.env.emplace_back(name, std::nullopt);
  }
  for (const auto& [name, value] : env) options.env.emplace_back(name, value);
  const ProcessResult r = RunProcess(options);
  return {.finished = r.finished, .exit_code = r.exit_code, .signal = r.signal, .out = r.out, .err = r.err};
}

// True once the process catches `signo` (its handler is installed).
bool Catches(pid_t pid, int signo) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signo - 1)) & 1;
    }
  }
  return false;
}

// Waits, within a generous bound, until the process catches `signo`.
bool WaitUntilCatches(pid_t pid, int signo) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    if (Catches(pid, signo)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Standard input that stays open and empty while the program runs.
struct SilentInput {
  SilentInput() { EXPECT_EQ(pipe(fds), 0); }
  ~SilentInput() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2];
};

// Standard input holding `text` and then its end.
int InputOf(const std::string& text) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  return fds[0];
}

std::string FreshDir(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("urok_pictures_" + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(dir)) return names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The colour of one pixel of a PNG shot, as 0xRRGGBB.
unsigned PixelOf(const std::string& path, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xFFFFFFFF;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0xFFFFFFFF;
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
  return unsigned{pixels[i]} << 16 | unsigned{pixels[i + 1]} << 8 | pixels[i + 2];
}

TEST(PcPictureProcess, WithoutGraphicsWritesDxdxAndEndsWithCode0) {
  SilentInput input;
  const Outcome o = RunProgramFile(UROK_PCPICTURE_BIN, {{"UROK_GRAPHICS", "off"}}, input.fds[0]);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, "dxdx\n");
}

TEST(PcPictureProcess, DrawsAndEndsAtOnceLeavingOneShot) {
  const std::string dir = FreshDir("pcpicture");
  SilentInput input;  // never read: the program does not wait
  const Outcome o = RunProgramFile(UROK_PCPICTURE_BIN, {{"UROK_GRAPHICS", "png"}, {"UROK_SHOTS", dir}}, input.fds[0]);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, "");
  ASSERT_EQ(FilesIn(dir), std::vector<std::string>{"001-graphics.png"});
  EXPECT_EQ(PixelOf(dir + "/001-graphics.png", 150, 100), 0xFFFF55u);  // yellow case corner
  EXPECT_EQ(PixelOf(dir + "/001-graphics.png", 100, 352), 0x555555u);  // dark grey keyboard line
  EXPECT_EQ(PixelOf(dir + "/001-graphics.png", 0, 0), 0x000000u);
}

TEST(RingsProcess, WithoutGraphicsWritesTheErrorAndEndsWithCode1WithoutWaiting) {
  SilentInput input;  // would hold the program forever if it waited
  const Outcome o = RunProgramFile(UROK_RINGS_BIN, {{"UROK_GRAPHICS", "off"}}, input.fds[0]);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(RingsProcess, WaitsForALineThenEndsWithCode0) {
  const std::string dir = FreshDir("rings");
  const int input = InputOf("anything\n");
  const Outcome o = RunProgramFile(UROK_RINGS_BIN, {{"UROK_GRAPHICS", "png"}, {"UROK_SHOTS", dir}}, input);
  close(input);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, "");
  // One shot at the wait, one at the end.
  ASSERT_EQ(FilesIn(dir), (std::vector<std::string>{"001-graphics.png", "002-graphics.png"}));
  EXPECT_EQ(PixelOf(dir + "/001-graphics.png", 360, 280), 0xFFFFFFu);  // right of circle 1
  EXPECT_EQ(PixelOf(dir + "/001-graphics.png", 340, 280), 0x000000u);  // the common centre
}

// A closed standard input is the end of input: the wait is over at once
// instead of polling a closed descriptor forever.
TEST(RingsProcess, ClosedStandardInputEndsTheWait) {
  const Outcome o = RunProgramFile(UROK_RINGS_BIN, {{"UROK_GRAPHICS", "png"}}, kClosed);
  ASSERT_TRUE(o.finished) << "rings still waited on a closed standard input";
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, "");
}

// The terminal's Ctrl-C during the wait (SIGINT) is a Ctrl-Break: exit code
// 255, not death by the signal.
TEST(RingsProcess, InterruptWhileWaitingEndsWithCode255) {
  SilentInput input;
  bool caught = false;
  const Outcome o = RunProgramFile(UROK_RINGS_BIN, {{"UROK_GRAPHICS", "png"}}, input.fds[0], kCapture, [&](pid_t pid) {
    caught = WaitUntilCatches(pid, SIGINT);
    kill(pid, SIGINT);
  });
  EXPECT_TRUE(caught) << "rings did not catch SIGINT while it waited";
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.exit_code, 255);
}

// The one message each program writes must reach standard output; when it
// cannot (a full disk, a closed stream), a line on standard error says so and
// the exit code is 74.
TEST(PicturesProcess, AMessageThatCannotBeWrittenEndsWithCode74) {
  struct Case {
    const char* name;
    const char* program;
    bool closed;  // standard output closed, else /dev/full
  };
  const Case cases[] = {
      {"pcpicture, full", UROK_PCPICTURE_BIN, false},
      {"pcpicture, closed", UROK_PCPICTURE_BIN, true},
      {"rings, full", UROK_RINGS_BIN, false},
      {"rings, closed", UROK_RINGS_BIN, true},
  };
  for (const Case& c : cases) {
    SilentInput input;
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Outcome o = RunProgramFile(c.program, {{"UROK_GRAPHICS", "off"}}, input.fds[0], c.closed ? kClosed : full);
    close(full);
    ASSERT_TRUE(o.finished) << c.name;
    EXPECT_EQ(o.exit_code, 74) << c.name;
    EXPECT_NE(o.err.find("writing to standard output failed"), std::string::npos) << c.name << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << ": " << o.err;
  }
}

}  // namespace
