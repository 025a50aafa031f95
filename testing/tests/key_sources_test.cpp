// Every source of keys against the one contract of the key pump: keys come in
// the order typed, a source that ends ends the wait, SIGINT is Ctrl-Break,
// the deadline holds, and keys typed ahead are kept for later waits.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/dump/dump_device.h"
#include "devices/keys/key_pump.h"
#include "devices/keys/key_sources.h"
#include "screen/keys.h"

namespace urok {
namespace {

// The terminal's keyboard, with its Esc timing.
struct TerminalKeys {
  static constexpr KeyPump::Signals kSignals = KeyPump::Signals::kAll;
  static std::string Bytes() { return "a\xD0\xAF\r"; }
  static std::vector<int> Keys() { return {'a', 0x9F, key::kEnter}; }
  TerminalKeys(int fd, KeyPump&) : source(fd, nullptr, {}) {}
  TerminalKeyboard source;
};

// A window's key pipe.
struct WindowKeys {
  static constexpr KeyPump::Signals kSignals = KeyPump::Signals::kAll;
  static std::string Bytes() { return "a\xD0\xAF\r"; }
  static std::vector<int> Keys() { return {'a', 0x9F, key::kEnter}; }
  WindowKeys(int fd, KeyPump&) : source(fd) {}
  KeyPipe source;
};

// Piped lines, handed over while a line is awaited.
struct PipedLinesKeys {
  static constexpr KeyPump::Signals kSignals = KeyPump::Signals::kEnding;
  static std::string Bytes() { return "a\xD0\xAF\n"; }
  static std::vector<int> Keys() { return {'a', 0x9F, key::kEnter}; }
  PipedLinesKeys(int fd, KeyPump& pump) : source(fd, pump) { source.Want(true); }
  PipedInput source;
};

// A standard input in its own line mode, as a graphics program's wait for
// Enter reads it.
struct LineEndKeys {
  static constexpr KeyPump::Signals kSignals = KeyPump::Signals::kBreak;
  static std::string Bytes() { return "a\nb\n"; }
  static std::vector<int> Keys() { return {key::kEnter, key::kEnter}; }
  LineEndKeys(int fd, KeyPump&) : source(fd) {}
  LineEnds source;
};

template <typename Source>
class KeySourceContract : public ::testing::Test {
 protected:
  KeySourceContract() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
    source_ = std::make_unique<Source>(fds_[0], pump_);
    registration_ = KeySourceRegistration(pump_, source_->source);
  }
  ~KeySourceContract() override {
    registration_.Reset();
    pump_.Watch(KeyPump::Signals::kNone);
    for (const int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void End() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Waits until `count` keys have come (a few waits at most).
  std::vector<int> Collect(std::size_t count) {
    std::vector<int> keys;
    for (int round = 0; round < 20 && keys.size() < count; ++round) {
      if (pump_.Wait(pump_.NowMs() + 5000, keys) != KeyPump::Woke::kKeys) break;
    }
    return keys;
  }

  KeyPump pump_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<Source> source_;
  KeySourceRegistration registration_;
};

using Sources = ::testing::Types<TerminalKeys, WindowKeys, PipedLinesKeys, LineEndKeys>;
TYPED_TEST_SUITE(KeySourceContract, Sources);

TYPED_TEST(KeySourceContract, KeysComeInTheOrderTyped) {
  this->Type(TypeParam::Bytes());
  EXPECT_EQ(this->Collect(TypeParam::Keys().size()), TypeParam::Keys());
}

TYPED_TEST(KeySourceContract, ASourceThatEndsEndsTheWait) {
  this->End();
  std::vector<int> keys;
  EXPECT_EQ(this->pump_.Wait(this->pump_.NowMs() + 5000, keys), KeyPump::Woke::kEnded);
  EXPECT_EQ(this->pump_.ended_source(), &this->source_->source);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(this->pump_.AllEnded());
  // Nothing is left to wait for: a wait without a deadline comes back at once.
  EXPECT_EQ(this->pump_.Wait(KeyPump::kForever, keys), KeyPump::Woke::kNothingLeft);
}

TYPED_TEST(KeySourceContract, SigintIsCtrlBreak) {
  this->pump_.Watch(TypeParam::kSignals);
  std::thread interrupt([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::kill(::getpid(), SIGINT);
  });
  std::vector<int> keys;
  const KeyPump::Woke woke = this->pump_.Wait(this->pump_.NowMs() + 5000, keys);
  interrupt.join();
  EXPECT_EQ(woke, KeyPump::Woke::kBreak);
  EXPECT_TRUE(this->pump_.BreakRequested());
  EXPECT_FALSE(this->pump_.BreakRequested());  // taken once
}

TYPED_TEST(KeySourceContract, TheDeadlineHolds) {
  std::vector<int> keys;
  const std::int64_t start = this->pump_.NowMs();
  EXPECT_EQ(this->pump_.Wait(start + 40, keys), KeyPump::Woke::kDeadline);
  EXPECT_GE(this->pump_.NowMs(), start + 40);
  EXPECT_TRUE(keys.empty());
  // A deadline already passed only looks at what is there.
  EXPECT_EQ(this->pump_.Wait(this->pump_.NowMs() - 1, keys), KeyPump::Woke::kDeadline);
  EXPECT_TRUE(keys.empty());
}

TYPED_TEST(KeySourceContract, KeysTypedAheadAreKept) {
  // Typed before the first wait, twice over: the waits hand them all over,
  // in order, however many waits it takes.
  this->Type(TypeParam::Bytes());
  this->Type(TypeParam::Bytes());
  this->End();
  std::vector<int> expected = TypeParam::Keys();
  const std::vector<int> again = TypeParam::Keys();
  expected.insert(expected.end(), again.begin(), again.end());
  EXPECT_EQ(this->Collect(expected.size()), expected);
}

}  // namespace
}  // namespace urok
