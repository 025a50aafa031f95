#include "devices/keys/key_sources.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "screen/keys.h"

namespace urok {

void KeyPipe::Read(short revents, std::int64_t /*now_ms*/, std::vector<int>& keys) {
  // POLLNVAL: the descriptor is not open (any more); nothing will come.
  if (revents & POLLNVAL) {
    ended_ = true;
    return;
  }
  char chunk[4096];
  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) ended_ = true;
    return;
  }
  if (n == 0) {
    ended_ = true;
    return;
  }
  decoder_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), keys);
  decoder_.Flush(keys);
}

LineEnds::LineEnds(int fd) : fd_(fd) {
  // A closed standard input is an ended one.
  ended_ = fd_ < 0 || ::fcntl(fd_, F_GETFD) < 0;
}

void LineEnds::Read(short revents, std::int64_t /*now_ms*/, std::vector<int>& keys) {
  if (revents & POLLNVAL) {
    ended_ = true;
    return;
  }
  char buffer[256];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) ended_ = true;
    return;
  }
  if (n == 0) {
    ended_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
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
