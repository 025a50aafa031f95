// An in-process display for tests: a virtual clock and keys with times.
//
// Keys typed "at" a time count for KeyPressed once the clock has reached it;
// keys typed "when asked" arrive only when the program waits for a line. Delay
// moves the virtual clock, so tests run instantly and exactly.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "screen/input_decoder.h"
#include "screen/text_device.h"

namespace urok {

class ScriptedDevice : public TextDevice {
 public:
  static constexpr std::int64_t kWhenAsked = -1;

  // Queues bytes as a terminal sends them (UTF-8, "\r" for Enter, "\x7f" for
  // Backspace, "\x03" for Ctrl-C, escape sequences...).
  void Type(std::string_view bytes, std::int64_t at_ms = kWhenAsked);
  // A line and Enter, typed when the program waits for it.
  void TypeLine(std::string_view utf8) { Type(std::string(utf8) + "\r"); }
  void RequestBreak() { break_requested_ = true; }

  void Present(const ScreenImage& image) override { shown_ = image; ++presents_; }
  std::int64_t NowMs() override { return now_; }
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  bool BreakRequested() override { return std::exchange(break_requested_, false); }
  void Finish(const ScreenImage& image) override { shown_ = image; finished_ = true; }

  const ScreenImage& shown() const { return shown_; }
  int presents() const { return presents_; }
  bool finished() const { return finished_; }
  std::size_t waiting() const { return script_.size(); }

 private:
  struct Typed {
    std::string bytes;
    std::int64_t at;
  };
  std::deque<Typed> script_;
  InputDecoder decoder_;
  std::int64_t now_ = 0;
  ScreenImage shown_;
  int presents_ = 0;
  bool finished_ = false;
  bool break_requested_ = false;
};

}  // namespace urok
