// A whole informatics test run in-process with every screen it presents kept,
// keys typed one at a time as a pupil types them: for replaying the run's
// frames through a display (tests and the terminal output benchmark).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "testing/scripted_device.h"
#include "screen/text_screen.h"
#include "testrunner/records.h"
#include "testrunner/test_run.h"
#include "testing/harness.h"

namespace urok::testing {

// Keeps every screen presented and, for each wait for keys, how many screens
// had been presented before it.
class FrameRecorder : public ScriptedDevice {
 public:
  void Present(const ScreenImage& image) override {
    ScriptedDevice::Present(image);
    frames_.push_back(image);
  }
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override {
    if (deadline_ms == kForever) waits_.push_back(frames_.size());
    return ScriptedDevice::WaitKeys(deadline_ms, keys);
  }
  const std::vector<ScreenImage>& frames() const { return frames_; }
  const std::vector<std::size_t>& waits() const { return waits_; }

 private:
  std::vector<ScreenImage> frames_;
  std::vector<std::size_t> waits_;
};

struct RecordedRun {
  static constexpr int kQuestions = 36;
  FrameRecorder device;
  int exit_code = -1;

  const std::vector<ScreenImage>& frames() const { return device.frames(); }
  // The frames that turn the screen of question n, its answer typed, into the
  // screen of question n + 1 (1 <= n < 36): indices [first, second).
  std::pair<std::size_t, std::size_t> QuestionChange(int n) const {
    // The surname and the title page are a wait each, then every answer is
    // two: its digit and its Enter. Question n waits for its digit at wait 2n.
    const auto& waits = device.waits();
    return {waits.at(static_cast<std::size_t>(2 * n + 1)), waits.at(static_cast<std::size_t>(2 * n + 2))};
  }
};

// A run of `edition` with a surname, Enter on the title page, the answer 2 to
// every question and a last Enter.
inline std::unique_ptr<RecordedRun> RecordRun(const Edition& edition) {
  auto run = std::make_unique<RecordedRun>();
  run->device.TypeLine("Petrenko");
  run->device.TypeLine("");
  for (int i = 0; i < RecordedRun::kQuestions; ++i) {
    run->device.Type("2");
    run->device.Type("\r");
  }
  run->device.TypeLine("");
  TextScreen screen(run->device);
  run->exit_code = ExitCodeOf([&] { RunInformaticsTest(screen, edition); });
  return run;
}

}  // namespace urok::testing
