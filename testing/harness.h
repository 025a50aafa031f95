// Driving the runner's screens in-process: a scripted display that keeps the
// screen shown at every wait for a typed line, and helpers to read cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit.h"
#include "codepage/cp866.h"
#include "testing/scripted_device.h"
#include "screen/text_screen.h"

namespace urok::testing {

// Keeps a copy of the screen each time the program waits for a typed line:
// waits()[k] is the screen on which the k-th typed line was entered.
class RecordingDevice : public ScriptedDevice {
 public:
  void Present(const ScreenImage& image) override {
    ScriptedDevice::Present(image);
    last_ = image;
  }
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override {
    if (deadline_ms == kForever) waits_.push_back(last_);
    return ScriptedDevice::WaitKeys(deadline_ms, keys);
  }
  const std::vector<ScreenImage>& waits() const { return waits_; }

 private:
  ScreenImage last_;
  std::vector<ScreenImage> waits_;
};

// A screen service on a recording display.
struct Harness {
  RecordingDevice device;
  TextScreen screen{device};
  const ScreenImage& image() const { return screen.image(); }
};

// Runs a flow and returns its exit code, as a program would end: 0 when the
// flow returns.
template <typename Flow>
int ExitCodeOf(Flow&& flow) {
  try {
    flow();
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

// Code page 866 bytes as UTF-8, so that failures print readable text.
inline std::string Utf8(std::string_view cp866) { return cp866::ToUtf8(cp866); }

inline std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Columns `first`..`last` (1-based, inclusive) of a screen row as code page 866
// bytes, trailing blanks removed.
inline std::string Span(const ScreenImage& image, int row, int first = 1, int last = 80) {
  return TrimRight(RowBytes(image, row).substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1)));
}

// A whole screen row as UTF-8, trailing blanks removed.
inline std::string Row(const ScreenImage& image, int row) { return RowText(image, row); }

inline std::uint8_t Attr(const ScreenImage& image, int x, int y) { return image.at(x - 1, y - 1).attr; }
inline std::uint8_t Char(const ScreenImage& image, int x, int y) { return image.at(x - 1, y - 1).ch; }

// `text` preceded by blanks so that it starts in column `col`.
inline std::string At(int col, std::string_view text) {
  return std::string(static_cast<std::size_t>(col - 1), ' ') + std::string(text);
}

// How a text written from column `col` shows in a trimmed UTF-8 row.
inline std::string Shown(int col, std::string_view cp866) { return Utf8(TrimRight(At(col, cp866))); }

// The lines typed for a run, each ended by Enter when asked.
inline void TypeLines(ScriptedDevice& device, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) device.TypeLine(line);
}

}  // namespace urok::testing
