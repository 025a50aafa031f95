/*
 * Loops over write, shrinking the view by what each call took until nothing is left; empty data
 * returns 0 with no write at all.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace urok {

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};  // a non-blocking output: wait until it takes more
      ::poll(&p, 1, -1);
      if (p.revents & (POLLERR | POLLNVAL)) return EIO;
    } else {
      // A write that takes 0 bytes ends here as EIO, so the loop cannot spin.
      return n < 0 && errno != 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace urok
