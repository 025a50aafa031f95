// The run's choice of displays, as the settings ask: which graphics display
// is opened when graphics starts, and which text display a run gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "devices/dump/dump_device.h"
#include "devices/keys/key_pump.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"

namespace urok {
namespace {

// Stands in for a window's display, so the test needs no desktop; only its being non-null matters.
class PlainDisplay final : public GraphicsDisplay {
 public:
  void Present(const IndexedFrame&) override {}
};

TEST(GraphicsDisplayFor, OpensWhatTheSettingAsks) {
  struct Case {
    const char* name;
    GraphicsMode mode;
    // What the fake window opener does if called, set apart from whether the case expects the
    // call.
    bool window_opens;
    bool window_asked;  // the window was tried
    bool display;       // a display was opened
  };
  // The png and off rows let the window open, so an untried window there comes from the mode and
  // not from a failure.
  const Case kCases[] = {
      {"png: frames in memory, no window", GraphicsMode::kPng, true, false, true},
      {"window", GraphicsMode::kWindow, true, true, true},
      {"window that does not open", GraphicsMode::kWindow, false, true, false},
      {"auto with a window", GraphicsMode::kAuto, true, true, true},
      {"auto without a window", GraphicsMode::kAuto, false, true, false},
      {"off", GraphicsMode::kOff, true, false, false},
  };
  for (const Case& c : kCases) {
    Settings settings;
    settings.graphics = c.mode;
    bool asked = false;
    const DisplayOpener open = GraphicsDisplayFor(settings, [&]() -> std::unique_ptr<GraphicsDisplay> {
      asked = true;
      if (!c.window_opens) return nullptr;
      return std::make_unique<PlainDisplay>();
    });
    // An empty opener and one that returns null both count as no display. The flag is checked only
    // after this call, since the window may be tried as late as here.
    const std::unique_ptr<GraphicsDisplay> display = open ? open() : nullptr;
    EXPECT_EQ(asked, c.window_asked) << c.name;
    EXPECT_EQ(display != nullptr, c.display) << c.name;
  }
}

// A name set for the length of a test, and put back after it.
class ScopedEnv {
 public:
  // A null value unsets the name. The old value is copied because setenv may invalidate what
  // getenv returned, while the name is kept as a pointer and must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Tells an unset name from one set to an empty string, so the destructor can restore either.
  bool had_ = false;
  std::string old_;
};

TEST(OpenTextDevice, HeadlessWhenAskedAndNoWindowWithoutADesktop) {
  // With both display variables unset, the window case below gives the same result on a desktop
  // machine.
  const ScopedEnv no_x("DISPLAY", nullptr);
  const ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
  KeyPump keys;
  Settings settings;
  std::string why_not;
  settings.text = TextMode::kDump;
  const std::unique_ptr<TextDevice> dump = OpenTextDevice(settings, keys, why_not);
  ASSERT_NE(dump, nullptr);
  EXPECT_NE(dynamic_cast<DumpDevice*>(dump.get()), nullptr);

  settings.text = TextMode::kWindow;
  EXPECT_EQ(OpenTextDevice(settings, keys, why_not), nullptr);
  EXPECT_FALSE(why_not.empty());
}

}  // namespace
}  // namespace urok
