// The headless display: typed lines come from standard input, one line each
// time the program waits for one, and the last screen goes to standard output
// as UTF-8 text when the program ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "devices/terminal/terminal_signals.h"
#include "platform/break_signal.h"
#include "screen/input_decoder.h"
#include "screen/text_device.h"

namespace urok {

// Piped bytes into key codes as they stream in, a line at a time: a line feed
// ends a line with one Enter (CR LF too), a last line without a line feed
// still counts once the input ends, and whatever is unfinished at a line end
// (an escape sequence, a character cut short) ends there. The keys come out
// the same however the bytes are split into pieces, and nothing is kept but
// the decoder's few bytes of state.
class PipedLines {
 public:
  void Feed(std::string_view bytes, std::vector<int>& keys);
  // The line editor holds a full line and has taken every key given so far:
  // the printable ASCII bytes at the start of `bytes` would give keys it
  // ignores. Returns how many there are (0 when the decoder holds something
  // they would complete); they count as fed. Everything from the first other
  // byte on must be fed as usual.
  std::size_t PassOverPrintable(std::string_view bytes);
  // The input ended: completes a line that has begun.
  void End(std::vector<int>& keys);

 private:
  void EndLine(std::vector<int>& keys);

  InputDecoder decoder_;
  bool held_cr_ = false;  // the piece so far ends in CR: a LF may follow
  bool open_ = false;     // bytes of a line not yet ended have come
};

class DumpDevice : public TextDevice {
 public:
  // Standard input is read this many bytes at a time; no more keys than one
  // such read gives are ever held.
  static constexpr std::size_t kChunk = 4096;
  // While the line is full, bytes are read this many at a time; those not
  // passed over are decoded kChunk at a time.
  static constexpr std::size_t kFullLineChunk = 64 * 1024;

  DumpDevice(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd), eof_(in_fd < 0) {}

  void Present(const ScreenImage&) override {}
  std::int64_t NowMs() override;
  // Keys from standard input are handed over only while the program waits for
  // a line (deadline kForever), never past the next Enter: a Delay or
  // KeyPressed never sees them, so a piped script never cuts a pause short. A
  // long line is handed over in pieces as it is read; the line editor keeps
  // its first 126 characters.
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  // While the line is full, the printable characters that fill the rest of a
  // long line are passed over unread as keys (see PipedLines::Feed).
  void LineFull(bool full) override { line_full_ = full; }
  // From now on SIGINT (the terminal's Ctrl-C when the input is a terminal in
  // its own line mode, or Ctrl-C typed at a shell pipeline) is Ctrl-Break, and
  // a signal from outside that ends the program (SIGTERM, SIGHUP, SIGQUIT,
  // SIGPIPE, SIGUSR1...) ends it the ordinary way (EndProgramBySignal): the
  // results journal records an unfinished attempt, then the process ends by
  // that signal. The program's run asks for this; in-process tests need not.
  void CatchSignals();
  bool BreakRequested() override;
  void AddInput(int fd) override { extra_[fd]; }
  void RemoveInput(int fd) override { extra_.erase(fd); }
  void Finish(const ScreenImage& image) override;
  int OutputError() const override { return output_error_; }

  // Keys read but not handed over yet (for tests: never more than one read's).
  std::size_t held() const { return ready_.size() - taken_; }
  // Keys handed over so far (for tests).
  std::size_t handed_over() const { return handed_over_; }

 private:
  bool HandOver(std::vector<int>& keys);
  // Decodes the next piece of the bytes read (reading more when none are left).
  void ReadInput();
  void DecodeBuffered();
  bool PassingOver() const;
  // False when the input has ended (and is no longer read).
  bool ReadExtra(int fd, std::vector<int>& keys);
  // Ends the program when a signal that ends it has come.
  void TakeSignals();

  int in_fd_;
  int out_fd_;
  bool eof_ = false;
  PipedLines lines_;
  std::vector<int> ready_;  // decoded keys of the last read, not yet handed over
  std::size_t taken_ = 0;
  std::size_t handed_over_ = 0;
  bool line_full_ = false;
  std::unique_ptr<char[]> buffer_;  // the last read, kFullLineChunk bytes
  std::size_t buffered_from_ = 0;   // its bytes not decoded yet
  std::size_t buffered_to_ = 0;
  std::map<int, InputDecoder> extra_;
  int output_error_ = 0;
  std::unique_ptr<BreakSignal> break_signal_;
  std::unique_ptr<SignalWatch> signals_;
};

}  // namespace urok
