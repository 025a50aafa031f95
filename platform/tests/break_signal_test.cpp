// Ctrl-C as SIGINT: taken once, and checking for it costs no system call.
#include "platform/break_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace urok {
namespace {

TEST(BreakSignal, SigintIsTakenOnce) {
  BreakSignal signal;
  ASSERT_GE(signal.fd(), 0);
  EXPECT_FALSE(signal.pending());
  EXPECT_FALSE(signal.Take());
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);  // handled before kill returns: the signal is our own
  EXPECT_TRUE(signal.pending());
  EXPECT_TRUE(signal.Take());
  EXPECT_FALSE(signal.pending());
  EXPECT_FALSE(signal.Take());
  // The wake pipe was emptied with it: poll() no longer finds it readable.
  char byte = 0;
  EXPECT_EQ(::read(signal.fd(), &byte, 1), -1);
}

// The screen checks for a break before every output. Until SIGINT comes the
// check must not read the wake pipe: its read end is swapped here for a pipe
// holding one byte, which a check that reads would take.
TEST(BreakSignal, CheckingReadsNothingUntilSigintComes) {
  BreakSignal signal;
  const int wake = signal.fd();
  ASSERT_GE(wake, 0);
  int probe[2];
  ASSERT_EQ(::pipe2(probe, O_NONBLOCK | O_CLOEXEC), 0);
  ASSERT_EQ(::write(probe[1], "x", 1), 1);
  const int kept = ::dup(wake);
  ASSERT_GE(kept, 0);
  ASSERT_EQ(::dup2(probe[0], wake), wake);
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(signal.Take()) << "check " << i;
  char byte = 0;
  EXPECT_EQ(::read(probe[0], &byte, 1), 1);  // still there: nothing read it
  // The real wake pipe back, and a break still comes through.
  ASSERT_EQ(::dup2(kept, wake), wake);
  ::close(kept);
  ::close(probe[0]);
  ::close(probe[1]);
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  EXPECT_TRUE(signal.Take());
}

}  // namespace
}  // namespace urok
