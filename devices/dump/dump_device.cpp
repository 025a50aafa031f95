#include "devices/dump/dump_device.h"

#include <poll.h>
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

std::int64_t DumpDevice::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool DumpDevice::HandOver(std::vector<int>& keys) {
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

bool DumpDevice::PassingOver() const {
  // Every key given before has been taken (bytes are decoded only when no key
  // is left), so a full line stays full up to the first key not printable.
  // Not so with an added input: its keys of this same wait come first.
  return line_full_ && extra_.empty();
}

void DumpDevice::DecodeBuffered() {
  std::string_view rest(buffer_.get() + buffered_from_, buffered_to_ - buffered_from_);
  if (PassingOver()) rest.remove_prefix(lines_.PassOverPrintable(rest));
  // No more keys at a time than one ordinary read gives.
  const std::string_view piece = rest.substr(0, kChunk);
  lines_.Feed(piece, ready_);
  buffered_from_ = buffered_to_ - (rest.size() - piece.size());
}

void DumpDevice::ReadInput() {
  if (buffered_from_ < buffered_to_) {
    DecodeBuffered();
    return;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kFullLineChunk);
  // The rest of a full line is mostly passed over: larger reads then.
  const ssize_t n = ::read(in_fd_, buffer_.get(), PassingOver() ? kFullLineChunk : kChunk);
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

bool DumpDevice::ReadExtra(int fd, std::vector<int>& keys) {
  char chunk[256];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n > 0) {
    auto& decoder = extra_[fd];
    decoder.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), keys);
    decoder.Flush(keys);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    extra_.erase(fd);
    return false;
  }
  return true;
}

void DumpDevice::CatchSignals() {
  if (!break_signal_) break_signal_ = std::make_unique<BreakSignal>();
  if (!signals_) signals_ = std::make_unique<SignalWatch>(SignalWatch::Scope::kEndingSignals);
}

void DumpDevice::TakeSignals() {
  if (!signals_) return;
  if (const int signo = SignalWatch::Ending(signals_->Take())) EndProgramBySignal(signo);
}

bool DumpDevice::BreakRequested() {
  TakeSignals();
  return break_signal_ && break_signal_->Take();
}

bool DumpDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  const bool want_line = deadline_ms == kForever;
  for (;;) {
    TakeSignals();
    if (want_line && HandOver(keys)) return true;
    const bool ended = eof_ && taken_ == ready_.size();
    if (want_line && ended && extra_.empty()) return false;
    // Ctrl-C that came while the keys were handled: its wake byte may be gone
    // with an earlier drain, so the flag is looked at before sleeping.
    if (break_signal_ && break_signal_->pending()) return true;
    // Bytes read before and not decoded yet come first, without waiting.
    if (want_line && buffered_from_ < buffered_to_) {
      ReadInput();
      continue;
    }
    std::vector<pollfd> fds;
    if (want_line && !eof_) fds.push_back({in_fd_, POLLIN, 0});
    for (const auto& [fd, decoder] : extra_) fds.push_back({fd, POLLIN, 0});
    const int break_fd = break_signal_ ? break_signal_->fd() : -1;
    if (break_fd >= 0) fds.push_back({break_fd, POLLIN, 0});
    const int signal_fd = signals_ ? signals_->wake_fd() : -1;
    if (signal_fd >= 0) fds.push_back({signal_fd, POLLIN, 0});
    int timeout = -1;
    if (!want_line) {
      const std::int64_t left = deadline_ms - NowMs();
      if (left <= 0 && fds.empty()) return !ended;
      timeout = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(left, 1 << 30)));
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return false;
    const std::size_t before = keys.size();
    bool extra_ended = false;
    for (const pollfd& p : fds) {
      // POLLNVAL too: a descriptor that is not open is read, fails, and ends.
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      if (p.fd == break_fd) return true;  // Ctrl-C: the caller asks BreakRequested
      if (p.fd == signal_fd) {
        TakeSignals();  // ends the program, or the signal was not one that ends it
        continue;
      }
      if (p.fd == in_fd_) {
        ReadInput();
      } else {
        if (!ReadExtra(p.fd, keys)) extra_ended = true;
      }
    }
    // An added input that ended (a graphics window went away) also ends the
    // wait, so that the caller can look.
    if (keys.size() > before || extra_ended) return true;
    if (!want_line && NowMs() >= deadline_ms) return !(eof_ && taken_ == ready_.size() && extra_.empty());
  }
}

void DumpDevice::Finish(const ScreenImage& image) {
  if (output_error_ == 0) output_error_ = WriteAll(out_fd_, ScreenText(image));
}

}  // namespace urok
