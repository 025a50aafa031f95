#include "runtime/wait_for_enter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/break_signal.h"
#include "platform/exit.h"

namespace urok {

namespace {

enum class Chunk { kNothing, kEnter, kBreak, kEnd };

// Reads what is waiting on `fd`: whether it holds a line end, Ctrl-C, or the
// end of the input.
Chunk ReadChunk(int fd, bool cr_is_enter, bool ctrl_c_breaks) {
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? Chunk::kNothing : Chunk::kEnd;
  if (n == 0) return Chunk::kEnd;
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] == '\n' || (cr_is_enter && buffer[i] == '\r')) return Chunk::kEnter;
    if (ctrl_c_breaks && buffer[i] == '\x03') return Chunk::kBreak;
  }
  return Chunk::kNothing;
}

}  // namespace

WaitEnd WaitForEnter(int line_fd, int key_fd) {
  // A closed standard input is an ended one.
  if (line_fd >= 0 && ::fcntl(line_fd, F_GETFD) < 0) line_fd = -1;
  BreakSignal interrupt;
  for (;;) {
    pollfd fds[3];
    nfds_t count = 0;
    if (line_fd >= 0) fds[count++] = {line_fd, POLLIN, 0};
    if (key_fd >= 0) fds[count++] = {key_fd, POLLIN, 0};
    if (count == 0) return WaitEnd::kNothingLeft;
    if (interrupt.fd() >= 0) fds[count++] = {interrupt.fd(), POLLIN, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return WaitEnd::kNothingLeft;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == interrupt.fd()) {
        if (interrupt.Take()) EndProgram(kExitBreak);
        continue;
      }
      const bool from_keys = fds[i].fd == key_fd;
      // POLLNVAL: the descriptor is not open (any more); nothing will come.
      const Chunk chunk = (fds[i].revents & POLLNVAL) != 0 ? Chunk::kEnd : ReadChunk(fds[i].fd, from_keys, from_keys);
      switch (chunk) {
        case Chunk::kNothing: break;
        case Chunk::kEnter: return WaitEnd::kEnter;
        case Chunk::kBreak: EndProgram(kExitBreak);
        case Chunk::kEnd:
          if (from_keys) return WaitEnd::kDisplayGone;
          line_fd = -1;
          break;
      }
    }
  }
}

}  // namespace urok
