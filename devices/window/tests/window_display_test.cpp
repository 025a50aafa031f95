// Opening the window where it cannot open: each way must end in nullptr with
// a reason, and leave no viewer behind.
#include "devices/window/window_display.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace urok {
namespace {

// Sets or clears an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(OpenWindowDisplay, FailsWithoutAnyDisplayVariable) {
  ScopedEnv x11("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  std::string why;
  EXPECT_EQ(OpenWindowDisplay(WindowOptions{}, &why), nullptr);
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
  EXPECT_EQ(OpenWindowDisplay(), nullptr);
}

TEST(OpenWindowDisplay, EmptyDisplayVariablesCountAsUnset) {
  ScopedEnv x11("DISPLAY", "");
  ScopedEnv wayland("WAYLAND_DISPLAY", "");
  EXPECT_EQ(OpenWindowDisplay(), nullptr);
}

struct BrokenViewer {
  const char* name;
  const char* viewer;
  const char* title;  // the viewer's first argument
  const char* reason;
};

class BrokenViewerTest : public ::testing::TestWithParam<BrokenViewer> {};

// The display variable is set but nothing answers as a viewer should.
TEST_P(BrokenViewerTest, GivesNoDisplayAndSaysWhy) {
  ScopedEnv x11("DISPLAY", ":0");
  const BrokenViewer& c = GetParam();
  WindowOptions options;
  options.viewer = c.viewer;
  options.title = c.title;
  options.start_timeout_ms = 300;
  std::string why;
  EXPECT_EQ(OpenWindowDisplay(options, &why), nullptr);
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  // No viewer left running or unreaped.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, BrokenViewerTest,
    ::testing::Values(BrokenViewer{"Missing", "/nonexistent/urok-view", "t", "/nonexistent/urok-view"},
                      BrokenViewer{"NotExecutable", "/etc/hostname", "t", "/etc/hostname"},
                      BrokenViewer{"EndsAtOnce", "/bin/true", "t", "ended without opening"},
                      // sleep takes the title as its argument: it never answers.
                      BrokenViewer{"NeverAnswers", "/bin/sleep", "30", "did not answer within 300 ms"}),
    [](const ::testing::TestParamInfo<BrokenViewer>& p) { return std::string(p.param.name); });

// The real viewer, pointed at a display that does not exist, reports that its
// window did not open.
TEST(OpenWindowDisplay, RealViewerReportsAnUnreachableDisplay) {
  ScopedEnv x11("DISPLAY", ":987");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  std::string why;
  EXPECT_EQ(OpenWindowDisplay(WindowOptions{}, &why), nullptr);
  EXPECT_NE(why.find("the window did not open"), std::string::npos) << why;
}

}  // namespace
}  // namespace urok
