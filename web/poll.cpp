// poll() for the browser build. The C library's poll cannot block in a page:
// it only looks. This one moves the page's queued keys into the key pipe,
// looks, and when nothing is ready and the caller wants to wait, lets the
// browser run until a key comes or the timeout passes, then looks again. So a
// wait written for a terminal (rings' wait for Enter) works unchanged.
#include <errno.h>
#include <poll.h>

#include "web/page.h"

extern "C" long __syscall_poll(long fds, long nfds, long timeout);

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
  auto& page = urok::web::Page::Get();
  const std::int64_t start = page.NowMs();
  for (;;) {
    page.PumpKeysToPipe();
    const long ready = __syscall_poll(reinterpret_cast<long>(fds), static_cast<long>(count), 0);
    if (ready < 0) {
      errno = static_cast<int>(-ready);
      return -1;
    }
    if (ready > 0 || timeout == 0) return static_cast<int>(ready);
    std::int64_t left = -1;
    if (timeout > 0) {
      left = timeout - (page.NowMs() - start);
      if (left <= 0) return 0;
    }
    page.WaitForKey(left);
  }
}
