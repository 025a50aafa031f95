#include "devices/dump/dump_device.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/exit.h"
#include "platform/write_all.h"
#include "screen/keys.h"

namespace urok {
namespace {

// How many bytes at the start of `bytes` are printable ASCII (0x20..0x7E).
// Eight at a time: a long line is mostly such bytes.
std::size_t PrintableRun(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;  // some byte < 0x20
    const std::uint64_t above_tilde = ((word + kOnes) | word) & kHigh;        // some byte > 0x7E
    if ((below_space | above_tilde) != 0) break;
  }
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x7E) ++i;
  return i;
}

}  // namespace

std::size_t PipedLines::PassOverPrintable(std::string_view bytes) {
  // Printable ASCII decodes to itself only when nothing is held before it: no
  // CR that may turn out to be an Enter, no sequence or character under way.
  if (held_cr_ || !decoder_.at_rest()) return 0;
  const std::size_t run = PrintableRun(bytes);
  if (run > 0) {
    open_ = true;
    decoder_.SkippedPrintable();
  }
  return run;
}

void PipedLines::Feed(std::string_view bytes, std::vector<int>& keys) {
  while (!bytes.empty()) {
    const std::size_t line_feed = bytes.find('\n');
    std::string_view part = bytes.substr(0, line_feed);
    if (!part.empty()) {
      open_ = true;
      // A CR held back from the last piece was not part of a CR LF after all.
      if (held_cr_) decoder_.Feed("\r", keys);
      held_cr_ = part.back() == '\r';
      if (held_cr_) part.remove_suffix(1);
      decoder_.Feed(part, keys);
    }
    if (line_feed == std::string_view::npos) return;
    EndLine(keys);
    bytes.remove_prefix(line_feed + 1);
  }
}

void PipedLines::End(std::vector<int>& keys) {
  if (open_) EndLine(keys);
}

void PipedLines::EndLine(std::vector<int>& keys) {
  held_cr_ = false;
  open_ = false;
  decoder_.Flush(keys);
  decoder_.Reset();
  keys.push_back(key::kEnter);
}

PipedInput::PipedInput(int fd, const KeyPump& pump) : fd_(fd), pump_(pump), eof_(fd < 0) {}

void PipedInput::TakeReady(std::vector<int>& keys) {
  if (!want_line_) return;
  // Bytes read before and not decoded yet come first, without waiting.
  while (!HandOver(keys) && buffered_from_ < buffered_to_) DecodeBuffered();
}

void PipedInput::Read(short /*revents*/, std::int64_t /*now_ms*/, std::vector<int>& /*keys*/) {
  // POLLNVAL too: a descriptor that is not open is read, fails, and ends.
  // Not zeroed: only what read() fills is looked at, so the pages that a
  // short read does not reach are never touched.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kFullLineChunk);
  // The rest of a full line is mostly passed over: larger reads then.
  const ssize_t n = ::read(fd_, buffer_.get(), PassingOver() ? kFullLineChunk : kChunk);
  if (n > 0) {
    buffered_from_ = 0;
    buffered_to_ = static_cast<std::size_t>(n);
    DecodeBuffered();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The end, or an input that cannot be read (closed, a directory, an I/O
  // error): either way no more lines will come.
  eof_ = true;
  lines_.End(ready_);
}

std::int64_t DumpDevice::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool PipedInput::HandOver(std::vector<int>& keys) {
  if (taken_ == ready_.size()) return false;
  // Up to the next Enter, which ends the line. Ctrl-C ends the program at
  // once: the keys before it go first, so they are echoed whether or not they
  // came in the same read.
  const auto from = ready_.begin() + static_cast<std::ptrdiff_t>(taken_);
  auto to = std::find_if(from, ready_.end(), [](int k) { return k == key::kEnter || k == key::kBreak; });
  if (to != ready_.end() && (*to == key::kEnter || to == from)) ++to;
  keys.insert(keys.end(), from, to);
  handed_over_ += static_cast<std::size_t>(to - from);
  taken_ = static_cast<std::size_t>(to - ready_.begin());
  if (taken_ == ready_.size()) {
    ready_.clear();
    taken_ = 0;
  }
  return true;
}

bool PipedInput::PassingOver() const {
  // Every key given before has been taken (bytes are decoded only when no key
  // is left), so a full line stays full up to the first key not printable.
  // Not so with another source: its keys of this same wait come first.
  return line_full_ && pump_.source_count() == 1;
}

void PipedInput::DecodeBuffered() {
  std::string_view rest(buffer_.get() + buffered_from_, buffered_to_ - buffered_from_);
  if (PassingOver()) rest.remove_prefix(lines_.PassOverPrintable(rest));
  // No more keys at a time than one ordinary read gives.
  const std::string_view piece = rest.substr(0, kChunk);
  lines_.Feed(piece, ready_);
  buffered_from_ = buffered_to_ - (rest.size() - piece.size());
}

DumpDevice::DumpDevice(int in_fd, int out_fd, KeyPump* pump)
    : own_pump_(pump ? nullptr : std::make_unique<KeyPump>()),
      pump_(pump ? pump : own_pump_.get()),
      input_(std::make_unique<PipedInput>(in_fd, *pump_)),
      input_registration_(*pump_, *input_),
      out_fd_(out_fd) {}

DumpDevice::~DumpDevice() {
  input_registration_.Reset();
  if (caught_signals_) pump_->Watch(KeyPump::Signals::kNone);
}

void DumpDevice::LineFull(bool full) { input_->LineFull(full); }

std::size_t DumpDevice::held() const { return input_->held(); }

std::size_t DumpDevice::handed_over() const { return input_->handed_over(); }

void DumpDevice::CatchSignals() {
  pump_->Watch(KeyPump::Signals::kEnding);
  caught_signals_ = true;
}

bool DumpDevice::BreakRequested() { return pump_->BreakRequested(); }

bool DumpDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  input_->Want(deadline_ms == kForever);
  for (;;) {
    switch (pump_->Wait(deadline_ms, keys)) {
      case KeyPump::Woke::kKeys:
      case KeyPump::Woke::kBreak:  // Ctrl-C: the caller asks BreakRequested
      case KeyPump::Woke::kSignals:
        return true;
      case KeyPump::Woke::kEnded:
        // Standard input ended: what it left comes in the next round. Another
        // source that ended (a graphics window went away) ends the wait, so
        // that the caller can look.
        if (pump_->ended_source() == input_.get()) continue;
        return true;
      case KeyPump::Woke::kDeadline:
        return !pump_->AllEnded();
      case KeyPump::Woke::kNothingLeft:
      case KeyPump::Woke::kFailed:
        return false;
    }
  }
}

void DumpDevice::Finish(const ScreenImage& image) {
  if (output_error_ == 0) output_error_ = WriteAll(out_fd_, ScreenText(image));
}

}  // namespace urok
