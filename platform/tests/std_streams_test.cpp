#include "platform/std_streams.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace urok {
namespace {

// In a child: which slots were closed (bit 0..2), then what the program sees.
int ChildWithClosed(int closed_mask) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed_mask & (1 << fd)) ::close(fd);
    }
    HoldStandardStreams();
    HoldStandardStreams();  // a second call changes nothing
    int failures = 0;
    for (int fd = 0; fd <= 2; ++fd) {
      if (::fcntl(fd, F_GETFD) < 0) failures |= 1;  // the slot is held
    }
    // A file opened now never lands in 0..2.
    const int file = ::open("/dev/null", O_RDONLY);
    if (file <= 2) failures |= 2;
    char byte = 0;
    if (closed_mask & 1) {
      // Standard input still fails to read, as the closed one did.
      if (::read(0, &byte, 1) != -1 || errno != EBADF) failures |= 4;
    }
    if (closed_mask & 2) {
      // Standard output still fails to write, so the failure is seen.
      if (::write(1, "x", 1) != -1 || errno != EBADF) failures |= 8;
    }
    ::_exit(failures);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HoldStandardStreams, ClosedSlotsAreHeldAndStillFailLikeClosedOnes) {
  for (int mask = 0; mask < 8; ++mask) EXPECT_EQ(ChildWithClosed(mask), 0) << "closed mask " << mask;
}

}  // namespace
}  // namespace urok
