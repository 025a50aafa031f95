// The run's keys outside the text display: the graphics display's keys read
// by the run's key pump while the display is open, and the wait for Enter of
// the graphics programs.
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/keys/key_pump.h"
#include "devices/keys/key_sources.h"
#include "platform/exit.h"
#include "runtime/graphics_devices.h"
#include "runtime/wait_for_enter.h"

namespace urok {
namespace {

class KeyedDisplay final : public GraphicsDisplay {
 public:
  explicit KeyedDisplay(int fd) : fd_(fd) {}
  void Present(const IndexedFrame&) override {}
  int InputFd() const override { return fd_; }

 private:
  int fd_;
};

Graph& Started(Graph& graph) {
  int driver = kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  EXPECT_EQ(graph.GraphResult(), kGrOk);
  return graph;
}

TEST(GraphicsKeys, TheDisplaysKeysAreReadWhileItIsOpen) {
  Settings settings;
  settings.graphics = GraphicsMode::kWindow;
  ShotWriter shots("");
  KeyPump keys;
  auto graph = MakeGraph(settings, shots, [] { return std::make_unique<KeyedDisplay>(42); }, &keys);
  EXPECT_EQ(keys.source_count(), 0u);
  Started(*graph);
  EXPECT_EQ(keys.source_count(), 1u);
  graph->CloseGraph();
  EXPECT_EQ(keys.source_count(), 0u);
}

TEST(GraphicsKeys, APngDisplayHasNoKeys) {
  Settings settings;
  settings.graphics = GraphicsMode::kPng;
  ShotWriter shots("");
  KeyPump keys;
  auto graph = MakeGraph(settings, shots, {}, &keys);
  Started(*graph);
  EXPECT_EQ(keys.source_count(), 0u);
}

// A pipe holding `data`; the write end is closed when `close_write`.
struct Pipe {
  explicit Pipe(const std::string& data, bool close_write = true) {
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    if (close_write) CloseWrite();
  }
  ~Pipe() {
    close(fds[0]);
    CloseWrite();
  }
  void CloseWrite() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  int read_end() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

// Waits for Enter on `line_fd` and, when `display_keys` is not -1, the keys
// of a graphics display.
WaitEnd WaitWithDisplay(int line_fd, int display_keys) {
  KeyPump keys;
  std::unique_ptr<KeyPipe> display;
  KeySourceRegistration registration;
  if (display_keys >= 0) {
    display = std::make_unique<KeyPipe>(display_keys);
    registration = KeySourceRegistration(keys, *display);
  }
  return WaitForEnter(&keys, line_fd);
}

TEST(WaitForEnter, EndsOnALineEnterInTheDisplayOrWhenNothingIsLeft) {
  struct Case {
    const char* name;
    const char* line;
    bool line_ends;
    const char* keys;  // nullptr: no display
    bool keys_end;
    WaitEnd expected;
  };
  const Case cases[] = {
      {"a line on standard input", "typed\n", false, nullptr, false, WaitEnd::kEnter},
      {"standard input at its end", "no line end", true, nullptr, false, WaitEnd::kNothingLeft},
      {"CR in the display", "", false, "ab\r", false, WaitEnd::kEnter},
      {"LF in the display", "", false, "\n", false, WaitEnd::kEnter},
      {"display after standard input ended", "", true, "xy\r", false, WaitEnd::kEnter},
      {"the display went away", "", false, "", true, WaitEnd::kDisplayGone},
  };
  for (const auto& c : cases) {
    Pipe line(c.line, c.line_ends);
    std::unique_ptr<Pipe> keys;
    if (c.keys) keys = std::make_unique<Pipe>(c.keys, c.keys_end);
    EXPECT_EQ(WaitWithDisplay(line.read_end(), keys ? keys->read_end() : -1), c.expected) << c.name;
  }
}

// A standard input that is not open is an ended one, also when it is closed
// behind the wait's back, with or without a display.
TEST(WaitForEnter, AClosedStandardInputHasEnded) {
  Pipe keys("typed\r", false);
  int spare[2];
  ASSERT_EQ(pipe(spare), 0);
  const int closed = spare[0];
  close(spare[0]);
  close(spare[1]);
  EXPECT_EQ(WaitWithDisplay(closed, -1), WaitEnd::kNothingLeft);
  EXPECT_EQ(WaitWithDisplay(closed, keys.read_end()), WaitEnd::kEnter);
}

TEST(WaitForEnter, CtrlCInTheDisplayEndsTheProgramWith255) {
  Pipe line("", false);
  Pipe keys("ab\x03", false);
  int code = -1;
  try {
    WaitWithDisplay(line.read_end(), keys.read_end());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 255);
}

}  // namespace
}  // namespace urok
