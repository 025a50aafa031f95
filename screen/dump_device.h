// The headless display: typed lines come from standard input, one line each
// time the program waits for one, and the last screen goes to standard output
// as UTF-8 text when the program ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "screen/input_decoder.h"
#include "screen/text_device.h"

namespace urok {

class DumpDevice : public TextDevice {
 public:
  DumpDevice(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

  void Present(const ScreenImage&) override {}
  std::int64_t NowMs() override;
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  void AddInput(int fd) override { extra_[fd]; }
  void RemoveInput(int fd) override { extra_.erase(fd); }
  void Finish(const ScreenImage& image) override;

 private:
  bool TakeLine(std::vector<int>& keys);
  // False when the input has ended (and is no longer read).
  bool ReadExtra(int fd, std::vector<int>& keys);

  int in_fd_;
  int out_fd_;
  std::string buffer_;  // bytes read from standard input, not yet delivered
  bool eof_ = false;
  InputDecoder decoder_;
  std::map<int, InputDecoder> extra_;
};

}  // namespace urok
