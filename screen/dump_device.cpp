/*
 * Plays the text display without a terminal: WaitKeys polls the inputs and turns their bytes into
 * keys through InputDecoder, and Finish writes the last screen as text. Standard input collects in
 * buffer_, and TakeLine hands it out a line at a time, only in waits without a deadline. Added
 * inputs bypass that buffer, and their keys are delivered as soon as they are read.
 */
#include "screen/dump_device.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace urok {
namespace {

// One write may take only part of the data, so the loop goes on with the rest; an error other than
// EINTR drops it.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::int64_t DumpDevice::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// With "ab\r\ncd" buffered, this feeds "ab" and a single CR, which gives one Enter, and leaves
// "cd" for a later wait.
bool DumpDevice::TakeLine(std::vector<int>& keys) {
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos && !(eof_ && !buffer_.empty())) return false;
  // A last line without a line feed still counts as typed and ended.
  std::string line = end == std::string::npos ? buffer_ : buffer_.substr(0, end);
  buffer_.erase(0, end == std::string::npos ? buffer_.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line += '\r';
  decoder_.Feed(line, keys);
  decoder_.Flush(keys);
  return true;
}

bool DumpDevice::ReadExtra(int fd, std::vector<int>& keys) {
  char chunk[256];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n > 0) {
    // Each added input has its own decoder, because an escape sequence split between two reads can
    // stay under way across the Flush.
    auto& decoder = extra_[fd];
    decoder.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), keys);
    decoder.Flush(keys);
  } else if (n == 0) {
    extra_.erase(fd);
    return false;
  }
  return true;
}

bool DumpDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  // A timed wait does not poll standard input, so lines sent ahead stay unread until a wait
  // without a deadline.
  const bool want_line = deadline_ms == kForever;
  for (;;) {
    if (want_line && TakeLine(keys)) return true;
    if (want_line && eof_ && extra_.empty()) return false;
    std::vector<pollfd> fds;
    if (want_line && !eof_) fds.push_back({in_fd_, POLLIN, 0});
    for (const auto& [fd, decoder] : extra_) fds.push_back({fd, POLLIN, 0});
    int timeout = -1;
    if (!want_line) {
      const std::int64_t left = deadline_ms - NowMs();
      if (left <= 0 && fds.empty()) return !(eof_ && buffer_.empty());
      // A passed deadline still polls once with timeout 0; a distant one is cut to 1 << 30 ms,
      // about 12 days, and the loop polls again.
      timeout = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(left, 1 << 30)));
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return false;
    const std::size_t before = keys.size();
    bool extra_ended = false;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (p.fd == in_fd_) {
        char chunk[4096];
        const ssize_t n = ::read(in_fd_, chunk, sizeof chunk);
        if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) eof_ = true;
      } else {
        if (!ReadExtra(p.fd, keys)) extra_ended = true;
      }
    }
    // An added input that ended (a graphics window went away) also ends the
    // wait, so that the caller can look.
    if (keys.size() > before || extra_ended) return true;
    if (!want_line && NowMs() >= deadline_ms) return !(eof_ && buffer_.empty() && extra_.empty());
  }
}

void DumpDevice::Finish(const ScreenImage& image) { WriteAll(out_fd_, ScreenText(image)); }

}  // namespace urok
