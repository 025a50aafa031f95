// Sources of keys that several displays share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/keys/key_pump.h"
#include "screen/input_decoder.h"

namespace urok {

// A window's key pipe: the bytes a terminal would send for each key (UTF-8
// text, CR for Enter, 0x7F for Backspace, 0x03 for Ctrl-C, escape
// sequences). The window writes each key's bytes at once, so an Esc at the
// end of a read is a lone Esc: nothing waits on time. It ends when the pipe
// does (the window went away), fails, or is not an open descriptor.
class KeyPipe final : public KeySource {
 public:
  explicit KeyPipe(int fd) : fd_(fd) {}
  int fd() const override { return ended_ ? -1 : fd_; }
  bool ended() const override { return ended_; }
  void Read(short revents, std::int64_t now_ms, std::vector<int>& keys) override;

 private:
  int fd_;
  bool ended_ = false;
  InputDecoder decoder_{InputDecoder::Timing::kStream};
};

// A standard input in its own line mode (a terminal that edits the line
// itself, or a pipe): each line feed is one Enter; nothing else is a key
// (Ctrl-C there is the terminal's SIGINT). A descriptor that is closed when
// the source is made has ended from the start.
class LineEnds final : public KeySource {
 public:
  explicit LineEnds(int fd);
  int fd() const override { return ended_ ? -1 : fd_; }
  bool ended() const override { return ended_; }
  void Read(short revents, std::int64_t now_ms, std::vector<int>& keys) override;

 private:
  int fd_;
  bool ended_ = false;
};

// A terminal's keyboard read in raw mode: keys typed by hand, or sent together
// by the terminal (Alt+key, a key's sequence), told apart by the time between
// them. An Esc and the bytes that come with it within `together_ms` were sent
// together; only a lone Esc waits `timeout_ms` before it counts as the Esc
// key (see TerminalDevice::Options). The bytes are in the terminal's charset:
// `to_utf8` converts them. It ends only when the terminal hangs up (a read
// gives 0 or fails).
class TerminalKeyboard final : public KeySource {
 public:
  using Converter = std::function<std::string(std::string_view bytes)>;
  struct Timing {
    int together_ms = 50;
    int timeout_ms = 300;
  };

  TerminalKeyboard(int fd, Converter to_utf8, Timing timing)
      : fd_(fd), to_utf8_(std::move(to_utf8)), timing_(timing) {}
  int fd() const override { return ended_ ? -1 : fd_; }
  bool ended() const override { return ended_; }
  void Read(short revents, std::int64_t now_ms, std::vector<int>& keys) override;
  std::int64_t ExpiresAt() const override {
    return esc_since_ < 0 ? kNoTimer : esc_since_ + timing_.timeout_ms;
  }
  void Expire(std::int64_t now_ms, std::vector<int>& keys) override;

 private:
  int fd_;
  Converter to_utf8_;
  Timing timing_;
  bool ended_ = false;
  InputDecoder decoder_{InputDecoder::Timing::kKeyboard};
  std::int64_t esc_since_ = -1;  // when held-back bytes began to wait
};

}  // namespace urok
