// The window on a real (virtual) X server: what it shows, the keys it sends,
// and how it goes away. Skipped when Xvfb is not installed. Every wait has a
// deadline; none of them measures speed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_frames.h"
#include "devices/window/tests/x_client.h"
#include "devices/window/window_display.h"
#include "testing/visible.h"
#include "testing/xvfb_server.h"

extern char** environ;

namespace urok {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::ScreenRect;

constexpr auto kPatience = milliseconds(20000);  // the longest any step may take

std::string SelfDirectory() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string self(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  return self.substr(0, self.rfind('/') + 1);
}

using testing::Visible;

// Reads from fd until `want` bytes have come, end of file, or the deadline.
std::string ReadFor(int fd, std::size_t want, bool* ended = nullptr) {
  const auto deadline = Clock::now() + kPatience;
  std::string got;
  if (ended) *ended = false;
  while (got.size() < want) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) {
      if (ended) *ended = true;
      break;
    }
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Waits for a child with a deadline; true when it ended, with its status.
bool WaitChild(pid_t pid, int* status) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

// The colour the screen should have at (x, y) of a window of the given size
// showing the frame: the frame scaled by the largest whole factor that fits,
// centred, with black around it.
std::uint32_t ExpectedPixel(const IndexedFrame& frame, int width, int height, int x, int y) {
  const int scale = std::max(1, std::min(width / IndexedFrame::kWidth, height / IndexedFrame::kHeight));
  const int left = (width - IndexedFrame::kWidth * scale) / 2;
  const int top = (height - IndexedFrame::kHeight * scale) / 2;
  const int fx = x - left;
  const int fy = y - top;
  if (fx < 0 || fy < 0 || fx >= IndexedFrame::kWidth * scale || fy >= IndexedFrame::kHeight * scale) return 0;
  const Rgb c = frame.shown(fx / scale, fy / scale);
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

class WindowOnXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Viewers outlive the probe programs that start them; as their new parent
    // the test can see them end.
    subreaper_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    server_ = testing::XvfbServer::Start("1400x1100x24", &skip_reason_).release();
    if (server_ == nullptr) return;
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    x_ = testing::XClient::Connect(server_->display()).release();
    if (x_ == nullptr) skip_reason_ = "cannot connect to " + server_->display();
  }

  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (server_ == nullptr || x_ == nullptr) GTEST_SKIP() << skip_reason_;
  }

  // A title no other test uses.
  static std::string Title(const std::string& what) { return "urok-window-test-" + what; }

  std::unique_ptr<GraphicsDisplay> Open(const std::string& title) {
    WindowOptions options;
    options.title = title;
    // A busy test machine may start the viewer slowly; that is not what the
    // tests are about.
    options.start_timeout_ms = 20000;
    std::string why;
    auto display = OpenWindowDisplay(options, &why);
    EXPECT_NE(display, nullptr) << why;
    return display;
  }

  unsigned long WaitForWindow(const std::string& title) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (const unsigned long w = x_->FindWindow(title)) return w;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return 0;
  }

  bool WaitForWindowGone(const std::string& title) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (x_->FindWindow(title) == 0) return true;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  ScreenRect WaitForSize(unsigned long window, int width, int height) {
    const auto deadline = Clock::now() + kPatience;
    ScreenRect r = x_->Geometry(window);
    while (Clock::now() < deadline && (r.width != width || r.height != height)) {
      std::this_thread::sleep_for(milliseconds(10));
      r = x_->Geometry(window);
    }
    return r;
  }

  // Compares every screen pixel of the window with the frame, until they
  // match or the deadline passes.
  ::testing::AssertionResult WaitForPicture(unsigned long window, const IndexedFrame& frame) {
    const auto deadline = Clock::now() + kPatience;
    std::string last_problem = "nothing compared";
    do {
      const ScreenRect r = x_->Geometry(window);
      const auto pixels = r.width > 0 ? x_->Grab(r) : std::vector<std::uint32_t>{};
      if (pixels.empty()) {
        last_problem = "the window cannot be read";
      } else {
        int wrong = 0;
        std::ostringstream first;
        for (int y = 0; y < r.height; ++y) {
          for (int x = 0; x < r.width; ++x) {
            const std::uint32_t want = ExpectedPixel(frame, r.width, r.height, x, y);
            const std::uint32_t got = pixels[static_cast<std::size_t>(y * r.width + x)];
            if (got != want && wrong++ == 0) {
              first << std::hex << "first at " << std::dec << x << "," << y << ": 0x" << std::hex << got
                    << " instead of 0x" << want;
            }
          }
        }
        if (wrong == 0) return ::testing::AssertionSuccess();
        std::ostringstream problem;
        problem << wrong << " of " << r.width * r.height << " pixels differ in a " << r.width << "x" << r.height
                << " window; " << first.str();
        last_problem = problem.str();
      }
      std::this_thread::sleep_for(milliseconds(20));
    } while (Clock::now() < deadline);
    return ::testing::AssertionFailure() << last_problem;
  }

  static bool HaveXdotool() { return !testing::FindOnPath("xdotool").empty(); }

  static void PressKeys(unsigned long window, const std::vector<std::string>& keys) {
    x_->Focus(window);
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "15"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    EXPECT_EQ(testing::RunWithDisplay(argv, server_->display(), 10000), 0) << "xdotool failed";
  }

  static inline testing::XvfbServer* server_ = nullptr;
  static inline testing::XClient* x_ = nullptr;
  static inline std::string skip_reason_;
  static inline bool subreaper_ = false;
};

// A program of its own (window_probe) that opens the window and ends in one
// of the ways a graphics program can.
struct Probe {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output

  Probe(const std::string& mode, const std::string& title) {
    int to[2], from[2];
    if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    std::string path = SelfDirectory() + "window_probe";
    std::string m = mode, t = title;
    char* argv[] = {path.data(), m.data(), t.data(), nullptr};
    if (::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to[0]);
    ::close(from[1]);
    in = to[1];
    out = from[0];
  }
  ~Probe() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
};

TEST_F(WindowOnXvfb, ShowsTheFrameAtTheLargestWholeScaleThatFits) {
  const std::string title = Title("frame");
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  const IndexedFrame cyan = testing::PatternFrame(3);
  display->Present(cyan);
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);
  // 1400x1100 holds 640x480 twice over, with room left for a title bar.
  const ScreenRect r = x_->Geometry(window);
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 960);
  EXPECT_TRUE(WaitForPicture(window, cyan));

  // Another background: every pixel of index 0 changes colour, nothing else.
  const IndexedFrame yellow = testing::PatternFrame(14);
  display->Present(yellow);
  EXPECT_TRUE(WaitForPicture(window, yellow));
  display->Close();
}

// Sessions often set SDL_RENDER_DRIVER (and SDL_FRAMEBUFFER_ACCELERATION) for
// games. The viewer still takes the software renderer, which starts at once:
// no GL library is loaded into it, and the picture is the same.
TEST_F(WindowOnXvfb, TakesTheSoftwareRendererWhateverTheSessionAsks) {
  for (const char* driver : {"opengl", "opengles2"}) {
    SCOPED_TRACE(driver);
    ::setenv("SDL_RENDER_DRIVER", driver, 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "1", 1);
    const std::string title = Title(std::string("driver-") + driver);
    auto display = Open(title);
    ::unsetenv("SDL_RENDER_DRIVER");
    ::unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    ASSERT_NE(display, nullptr);
    const IndexedFrame frame = testing::PatternFrame(5);
    display->Present(frame);
    const unsigned long window = WaitForWindow(title);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitForPicture(window, frame));
    const long viewer = x_->ProcessId(window);
    ASSERT_GT(viewer, 0);
    std::ifstream maps("/proc/" + std::to_string(viewer) + "/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    std::vector<std::string> gl;
    while (std::getline(maps, line)) {
      if (line.find("libGL") != std::string::npos || line.find("_dri.so") != std::string::npos) gl.push_back(line);
    }
    EXPECT_TRUE(gl.empty()) << gl.front();
    display->Close();
    EXPECT_TRUE(WaitForWindowGone(title));
  }
}

// Many frames in a row: the window ends up showing the last one.
TEST_F(WindowOnXvfb, ShowsTheLastOfManyQuickFrames) {
  const std::string title = Title("burst");
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  IndexedFrame frame = testing::PatternFrame(0);
  for (int i = 0; i < 200; ++i) {
    frame.background = static_cast<std::uint8_t>(i % 16);
    frame.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(15 - i % 16);
    display->Present(frame);
  }
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(WaitForPicture(window, frame));
}

struct WindowSize {
  int width, height;
};

class ResizedWindow : public WindowOnXvfb, public ::testing::WithParamInterface<WindowSize> {};

// Resized by hand, the window keeps whole-pixel scaling and centres the
// picture between black bars.
TEST_P(ResizedWindow, KeepsWholeScaleBetweenBlackBars) {
  const WindowSize size = GetParam();
  const std::string title = Title("resize-" + std::to_string(size.width) + "x" + std::to_string(size.height));
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  const IndexedFrame frame = testing::PatternFrame(1);
  display->Present(frame);
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);
  x_->Resize(window, size.width, size.height);
  const ScreenRect r = WaitForSize(window, size.width, size.height);
  ASSERT_EQ(r.width, size.width);
  ASSERT_EQ(r.height, size.height);
  EXPECT_TRUE(WaitForPicture(window, frame));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedWindow,
                         ::testing::Values(WindowSize{640, 480},    // exactly one to one
                                           WindowSize{700, 500},    // scale 1, bars on all sides
                                           WindowSize{1300, 1000},  // scale 2, bars on all sides
                                           WindowSize{1330, 600}),  // wide: scale 1 set by the height
                         [](const ::testing::TestParamInfo<WindowSize>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST_F(WindowOnXvfb, TypedKeysArriveAsTerminalBytes) {
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  const std::string title = Title("keys");
  // A Cyrillic letter on a key of its own, as with a Ukrainian layout.
  ASSERT_TRUE(x_->AddKey("Cyrillic_ve"));
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  display->Present(testing::PatternFrame(0));
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);

  PressKeys(window, {"a", "shift+b", "Return", "Up", "F1", "ctrl+c", "BackSpace", "Escape", "shift+Tab",
                     "ctrl+Left", "Delete", "F11", "F11", "alt+Return", "alt+Return", "Cyrillic_ve", "z"});
  const std::string expected =
      "aB\r\x1b[A\x1bOP\x03\x7f\x1b\x1b[Z\x1b[1;5D\x1b[3~"
      "\xd0\xb2z";
  EXPECT_EQ(Visible(ReadFor(display->InputFd(), expected.size())), Visible(expected));
  display->Close();
}

// The close button while the program runs is the program's Ctrl-C; the
// window is gone and the key pipe ends.
TEST_F(WindowOnXvfb, CloseButtonWhileRunningSendsCtrlC) {
  const std::string title = Title("close-button");
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  display->Present(testing::PatternFrame(0));
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);
  x_->RequestClose(window);
  bool ended = false;
  EXPECT_EQ(Visible(ReadFor(display->InputFd(), 2, &ended)), "\\x03");
  EXPECT_TRUE(ended || Visible(ReadFor(display->InputFd(), 1, &ended)).empty());
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WaitForWindowGone(title));
  display->Present(testing::PatternFrame(1));  // harmless after the window has gone
  display->Close();
}

// A viewer that dies is a lost window; one the user closed is not (its
// Ctrl-C is the program's answer). Either way the key pipe ends.
TEST_F(WindowOnXvfb, AViewerThatDiesIsLostOneClosedByTheUserIsNot) {
  for (const bool killed : {true, false}) {
    const std::string title = Title(killed ? "lost-killed" : "lost-closed");
    auto display = Open(title);
    ASSERT_NE(display, nullptr);
    display->Present(testing::PatternFrame(0));
    const unsigned long window = WaitForWindow(title);
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(display->Lost());
    if (killed) {
      const long viewer = x_->ProcessId(window);
      ASSERT_GT(viewer, 0);
      ASSERT_EQ(::kill(static_cast<pid_t>(viewer), SIGKILL), 0);
    } else {
      x_->RequestClose(window);
    }
    bool ended = false;
    const std::string keys = ReadFor(display->InputFd(), 1000, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Visible(keys), killed ? "" : "\\x03");
    EXPECT_EQ(display->Lost(), killed) << title;
    display->Close();
    EXPECT_FALSE(display->Lost()) << "after Close";
  }
}

TEST_F(WindowOnXvfb, CloseTakesTheWindowDown) {
  const std::string title = Title("close");
  auto display = Open(title);
  ASSERT_NE(display, nullptr);
  display->Present(testing::PatternFrame(0));
  ASSERT_NE(WaitForWindow(title), 0u);
  display->Close();
  EXPECT_TRUE(WaitForWindowGone(title));
  display->Close();  // twice is harmless
}

enum class Dismiss { kKey, kCloseButton };

class LeftWindow : public WindowOnXvfb, public ::testing::WithParamInterface<Dismiss> {};

// A program that ends in graphics ends at once; its window stays, showing the
// picture, from a process of its own that holds none of the program's streams,
// until the user presses a key or closes it.
TEST_P(LeftWindow, OutlivesTheProgramUntilDismissed) {
  if (GetParam() == Dismiss::kKey && !HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  const std::string title = Title(GetParam() == Dismiss::kKey ? "leave-key" : "leave-close");
  Probe probe("leave", title);
  ASSERT_GT(probe.pid, 0);

  // The program's output ends with the program, although the window is still
  // up: the viewer holds none of the program's streams.
  bool ended = false;
  EXPECT_EQ(ReadFor(probe.out, 1000, &ended), "presented\n");
  EXPECT_TRUE(ended);
  int status = 0;
  ASSERT_TRUE(WaitChild(probe.pid, &status)) << "the program did not end";
  probe.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u) << "the window did not stay";
  EXPECT_TRUE(WaitForPicture(window, testing::PatternFrame(3)));

  // The viewer: its own session, standard streams on /dev/null (standard
  // error on the log file when one is asked for).
  const long viewer = x_->ProcessId(window);
  ASSERT_GT(viewer, 0);
  EXPECT_EQ(::getsid(static_cast<pid_t>(viewer)), static_cast<pid_t>(viewer));
  const char* log = std::getenv("UROK_VIEW_LOG");
  for (int fd = 0; fd <= 2; ++fd) {
    char target[256] = {};
    const std::string link = "/proc/" + std::to_string(viewer) + "/fd/" + std::to_string(fd);
    EXPECT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, fd == 2 && log && *log ? log : "/dev/null") << link;
  }

  // Still there a moment later.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(x_->FindWindow(title), window);

  if (GetParam() == Dismiss::kKey) {
    // Modifiers alone and the full-screen switch do not close it.
    PressKeys(window, {"shift", "ctrl", "F11", "F11"});
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(x_->FindWindow(title), window);
    PressKeys(window, {"space"});
  } else {
    x_->RequestClose(window);
  }
  EXPECT_TRUE(WaitForWindowGone(title));
  if (subreaper_) {
    EXPECT_TRUE(WaitChild(static_cast<pid_t>(viewer), &status)) << "the viewer did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeftWindow, ::testing::Values(Dismiss::kKey, Dismiss::kCloseButton),
                         [](const ::testing::TestParamInfo<Dismiss>& p) {
                           return std::string(p.param == Dismiss::kKey ? "ByKey" : "ByCloseButton");
                         });

// A program killed without Close or Leave takes its window with it.
TEST_F(WindowOnXvfb, WindowGoesWhenTheProgramIsKilled) {
  const std::string title = Title("killed");
  Probe probe("kill", title);
  ASSERT_GT(probe.pid, 0);
  EXPECT_EQ(ReadFor(probe.out, 10), "presented\n");
  const unsigned long window = WaitForWindow(title);
  ASSERT_NE(window, 0u);
  const long viewer = x_->ProcessId(window);

  ASSERT_EQ(::write(probe.in, "\n", 1), 1);
  int status = 0;
  ASSERT_TRUE(WaitChild(probe.pid, &status));
  probe.pid = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  EXPECT_TRUE(WaitForWindowGone(title));
  if (subreaper_ && viewer > 0) {
    EXPECT_TRUE(WaitChild(static_cast<pid_t>(viewer), &status));
  }
}

}  // namespace
}  // namespace urok
