// The pump of a native build: one poll() over the sources and the signal
// descriptors.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "devices/keys/key_pump.h"
#include "devices/keys/signal_watch.h"
#include "platform/break_signal.h"
#include "platform/exit.h"

namespace urok {

struct KeyPump::State {
  std::vector<KeySource*> sources;
  std::unique_ptr<BreakSignal> break_signal;  // SIGINT alone (kBreak, kEnding)
  std::unique_ptr<SignalWatch> watch;         // the signals of kEnding or kAll
  bool break_came = false;                    // SIGINT through the watch (kAll)
  SignalHandler handler;
  std::vector<pollfd> fds;
};

KeyPump::KeyPump() : state_(std::make_unique<State>()) {}

KeyPump::~KeyPump() = default;

std::int64_t KeyPump::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void KeyPump::Add(KeySource& source) { state_->sources.push_back(&source); }

void KeyPump::Remove(KeySource& source) {
  std::erase(state_->sources, &source);
  if (ended_source_ == &source) ended_source_ = nullptr;
}

std::size_t KeyPump::source_count() const { return state_->sources.size(); }

void KeyPump::Watch(Signals signals) {
  state_->watch.reset();
  state_->break_signal.reset();
  switch (signals) {
    case Signals::kNone:
      break;
    case Signals::kBreak:
      state_->break_signal = std::make_unique<BreakSignal>();
      break;
    case Signals::kEnding:
      state_->break_signal = std::make_unique<BreakSignal>();
      state_->watch = std::make_unique<SignalWatch>(SignalWatch::Scope::kEndingSignals);
      break;
    case Signals::kAll:
      state_->watch = std::make_unique<SignalWatch>(SignalWatch::Scope::kAll);
      break;
  }
}

void KeyPump::OnSignals(SignalHandler handler) { state_->handler = std::move(handler); }

std::uint64_t KeyPump::TakeSignals() {
  if (!state_->watch) return 0;
  // No system call unless a signal came.
  std::uint64_t bits = state_->watch->Take();
  if (bits == 0) return 0;
  if (bits & SignalWatch::Bit(SIGINT)) state_->break_came = true;
  // A signal that ends the program ends it the ordinary way: every clean-up
  // on the way out, then the process ends by that signal.
  if (const int signo = SignalWatch::Ending(bits)) EndProgramBySignal(signo);
  return bits & ~SignalWatch::Bit(SIGINT);
}

int KeyPump::TakeEndingSignal() { return state_->watch ? SignalWatch::Ending(state_->watch->Take()) : 0; }

void KeyPump::StopSelf() {
  if (state_->watch) state_->watch->StopSelf();
}

bool KeyPump::BreakRequested() {
  TakeSignals();
  bool came = std::exchange(state_->break_came, false);
  if (state_->break_signal && state_->break_signal->Take()) came = true;
  return came;
}

bool KeyPump::break_pending() const {
  return state_->break_came || (state_->break_signal && state_->break_signal->pending());
}

bool KeyPump::AllEnded() const {
  return std::all_of(state_->sources.begin(), state_->sources.end(), [](const KeySource* s) { return s->ended(); });
}

KeyPump::Woke KeyPump::Wait(std::int64_t deadline_ms, std::vector<int>& keys) {
  ended_source_ = nullptr;
  KeySource* ended = nullptr;
  const std::size_t before = keys.size();
  // A look at what is there (a deadline already passed) still waits for a
  // lone Esc to be told apart; a timed wait ends at its deadline and leaves
  // the Esc waiting.
  const bool just_looking = deadline_ms != kForever && deadline_ms <= NowMs();
  bool polled = false;
  // A handler may wait itself (a terminal too small to draw in): this wait's
  // descriptors are its own.
  std::vector<pollfd> fds;
  std::vector<KeySource*> polled_sources;
  for (;;) {
    if (const std::uint64_t bits = TakeSignals(); bits != 0 && state_->handler) {
      if (state_->handler(bits, keys)) return Woke::kSignals;
    }
    for (std::size_t i = 0; i < state_->sources.size(); ++i) state_->sources[i]->TakeReady(keys);
    if (keys.size() > before) return Woke::kKeys;
    if (break_pending()) return Woke::kBreak;

    const std::int64_t now = NowMs();
    std::int64_t timer = KeySource::kNoTimer;
    for (KeySource* source : state_->sources) {
      const std::int64_t at = source->ExpiresAt();
      if (at == KeySource::kNoTimer) continue;
      if (now >= at) {
        source->Expire(now, keys);
      } else {
        timer = timer == KeySource::kNoTimer ? at : std::min(timer, at);
      }
    }
    if (keys.size() > before) return Woke::kKeys;

    const bool deadline_passed = deadline_ms != kForever && now >= deadline_ms;
    const bool timer_holds = timer != KeySource::kNoTimer && just_looking;
    if (polled && deadline_passed && !timer_holds) return Woke::kDeadline;
    if (deadline_ms == kForever && AllEnded()) return Woke::kNothingLeft;
    std::int64_t timeout = -1;  // no deadline: block until something comes
    if (deadline_ms != kForever && !(deadline_passed && timer_holds)) {
      timeout = std::max<std::int64_t>(0, deadline_ms - now);
    }
    if (timer != KeySource::kNoTimer) {
      const std::int64_t left = std::max<std::int64_t>(0, timer - now);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }

    fds.clear();
    polled_sources.clear();
    const int wake_fd = state_->watch ? state_->watch->wake_fd() : -1;
    if (wake_fd >= 0) fds.push_back({wake_fd, POLLIN, 0});
    const int break_fd = state_->break_signal ? state_->break_signal->fd() : -1;
    if (break_fd >= 0) fds.push_back({break_fd, POLLIN, 0});
    const std::size_t first_source = fds.size();
    for (KeySource* source : state_->sources) {
      if (source->fd() < 0) continue;
      fds.push_back({source->fd(), POLLIN, 0});
      polled_sources.push_back(source);
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX)));
    polled = true;
    if (ready < 0 && errno != EINTR) return Woke::kFailed;
    if (ready <= 0) continue;
    const std::int64_t read_at = NowMs();
    for (std::size_t i = 0; i < fds.size(); ++i) {
      const pollfd& p = fds[i];
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      // The signals themselves are taken at the top of the round; SIGINT's
      // byte stays until the break is taken.
      if (p.fd == wake_fd && i < first_source) {
        state_->watch->Drain();
        continue;
      }
      if (i < first_source) continue;
      KeySource* source = polled_sources[i - first_source];
      if (std::find(state_->sources.begin(), state_->sources.end(), source) == state_->sources.end()) continue;
      source->Read(p.revents, read_at, keys);
      if (source->ended() && !ended) ended = source;
    }
    // A source that ended ends the wait, so that whoever waits can look.
    if (ended) {
      ended_source_ = ended;
      return Woke::kEnded;
    }
  }
}

}  // namespace urok
