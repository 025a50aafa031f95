// The headless display: typed lines come from standard input, one line each
// time the program waits for one, and the last screen goes to standard output
// as UTF-8 text when the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "devices/keys/key_pump.h"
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

// Piped lines as a source of keys: bytes decoded a piece at a time, keys
// handed over only while a line is awaited (Want) and never past the next
// Enter.
class PipedInput final : public KeySource {
 public:
  // Read this many bytes at a time; no more keys than one such read gives
  // are ever held.
  static constexpr std::size_t kChunk = 4096;
  // While the line is full, bytes are read this many at a time; those not
  // passed over are decoded kChunk at a time.
  static constexpr std::size_t kFullLineChunk = 64 * 1024;

  // `pump` tells whether other sources are read in the same wait.
  PipedInput(int fd, const KeyPump& pump);

  // Read and handed over only while the program waits for a line.
  void Want(bool line) { want_line_ = line; }
  // The line editor holds a full line: the printable characters that fill the
  // rest of a long line are passed over unread as keys (see PipedLines).
  void LineFull(bool full) { line_full_ = full; }
  std::size_t held() const { return ready_.size() - taken_; }
  std::size_t handed_over() const { return handed_over_; }

  int fd() const override { return want_line_ && !eof_ ? fd_ : -1; }
  bool ended() const override { return eof_ && taken_ == ready_.size(); }
  void TakeReady(std::vector<int>& keys) override;
  void Read(short revents, std::int64_t now_ms, std::vector<int>& keys) override;

 private:
  bool HandOver(std::vector<int>& keys);
  // Decodes the next piece of the bytes read.
  void DecodeBuffered();
  bool PassingOver() const;

  int fd_;
  const KeyPump& pump_;
  bool eof_ = false;
  bool want_line_ = false;
  PipedLines lines_;
  std::vector<int> ready_;  // decoded keys of the last read, not yet handed over
  std::size_t taken_ = 0;
  std::size_t handed_over_ = 0;
  bool line_full_ = false;
  std::unique_ptr<char[]> buffer_;  // the last read, kFullLineChunk bytes
  std::size_t buffered_from_ = 0;   // its bytes not decoded yet
  std::size_t buffered_to_ = 0;
};

class DumpDevice : public TextDevice {
 public:
  static constexpr std::size_t kChunk = PipedInput::kChunk;
  static constexpr std::size_t kFullLineChunk = PipedInput::kFullLineChunk;

  // Standard input is read through `pump` (nullptr: a pump of its own).
  DumpDevice(int in_fd, int out_fd, KeyPump* pump = nullptr);
  ~DumpDevice() override;

  void Present(const ScreenImage&) override {}
  std::int64_t NowMs() override;
  // Keys from standard input are handed over only while the program waits for
  // a line (deadline kForever), never past the next Enter: a Delay or
  // KeyPressed never sees them, so a piped script never cuts a pause short. A
  // long line is handed over in pieces as it is read; the line editor keeps
  // its first 126 characters. Other sources of the pump (a window's keys)
  // are read in every wait.
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  // While the line is full, the printable characters that fill the rest of a
  // long line are passed over unread as keys (see PipedLines::Feed).
  void LineFull(bool full) override;
  // From now on SIGINT (the terminal's Ctrl-C when the input is a terminal in
  // its own line mode, or Ctrl-C typed at a shell pipeline) is Ctrl-Break, and
  // a signal from outside that ends the program (SIGTERM, SIGHUP, SIGQUIT,
  // SIGPIPE, SIGUSR1...) ends it the ordinary way (EndProgramBySignal): the
  // results journal records an unfinished attempt, then the process ends by
  // that signal. The program's run asks for this; in-process tests need not.
  void CatchSignals();
  bool BreakRequested() override;
  void Finish(const ScreenImage& image) override;
  int OutputError() const override { return output_error_; }

  // Keys read but not handed over yet (for tests: never more than one read's).
  std::size_t held() const;
  // Keys handed over so far (for tests).
  std::size_t handed_over() const;

 private:
  std::unique_ptr<KeyPump> own_pump_;
  KeyPump* pump_;
  std::unique_ptr<PipedInput> input_;
  KeySourceRegistration input_registration_;
  int out_fd_;
  int output_error_ = 0;
  bool caught_signals_ = false;
};

}  // namespace urok
