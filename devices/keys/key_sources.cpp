#include "devices/keys/key_sources.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "screen/keys.h"

namespace urok {
namespace {

// Reads what `fd` holds into `buffer`: the number of bytes read, or 0 with
// `ended` set when nothing more will come (the end, a failure, or POLLNVAL:
// the descriptor is not open any more).
std::size_t ReadSome(int fd, short revents, char* buffer, std::size_t size, bool& ended) {
  if (revents & POLLNVAL) {
    ended = true;
    return 0;
  }
  const ssize_t n = ::read(fd, buffer, size);
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;
  return 0;
}

}  // namespace

void KeyPipe::Read(short revents, std::int64_t /*now_ms*/, std::vector<int>& keys) {
  char chunk[4096];
  const std::size_t n = ReadSome(fd_, revents, chunk, sizeof chunk, ended_);
  if (n == 0) return;
  decoder_.Feed(std::string_view(chunk, n), keys);
  decoder_.Flush(keys);
}

LineEnds::LineEnds(int fd) : fd_(fd) {
  // A closed standard input is an ended one.
  ended_ = fd_ < 0 || ::fcntl(fd_, F_GETFD) < 0;
}

void LineEnds::Read(short revents, std::int64_t /*now_ms*/, std::vector<int>& keys) {
  char buffer[256];
  const std::size_t n = ReadSome(fd_, revents, buffer, sizeof buffer, ended_);
  for (std::size_t i = 0; i < n; ++i) {
    if (buffer[i] == '\n') keys.push_back(key::kEnter);
  }
}

void TerminalKeyboard::Read(short /*revents*/, std::int64_t now, std::vector<int>& keys) {
  char chunk[4096];
  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    // Raw mode: the input ends only when the terminal hangs up.
    ended_ = true;
    return;
  }
  if (n < 0) return;
  const std::string_view raw(chunk, static_cast<std::size_t>(n));
  // An Esc held back since an earlier read that came a while ago stood alone:
  // what follows was typed after it, not sent with it.
  if (esc_since_ >= 0 && now - esc_since_ >= timing_.together_ms) decoder_.Pause();
  decoder_.Feed(to_utf8_ ? to_utf8_(raw) : std::string(raw), keys);
  // Bytes held back (an Esc, an introducer) wait a short time for the rest;
  // every new byte starts that time anew. A sequence under way has no time
  // limit: its end comes when it comes, and its bytes never become text.
  esc_since_ = decoder_.pending() ? now : -1;
}

void TerminalKeyboard::Expire(std::int64_t /*now*/, std::vector<int>& keys) {
  decoder_.Flush(keys);
  esc_since_ = -1;
}

}  // namespace urok
