// The one place a run waits for keys.
//
// Every source of keys registers with the pump: a descriptor and the way its
// bytes become keys (the terminal's keyboard with its Esc timing, a window's
// key pipe, piped lines handed over a line at a time, the line ends of a
// standard input in its own line mode). The pump alone polls them, together
// with the descriptors that wake it for a signal, and it alone keeps the
// deadline and the break: SIGINT is Ctrl-Break, a signal from outside that
// ends the program ends it the ordinary way (EndProgramBySignal), and the
// other signals a display watches (suspend, continue, a new size) go to the
// display's handler.
//
// In a web page the page itself is the one source: keys come from its queue,
// and the pump lets the browser run while it waits (the browser build links
// another implementation of this same class).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace urok {

// One source of keys. Sources are made and owned by whoever registers them.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The descriptor to poll now; -1 while nothing is to be read from it (it
  // has ended, or it is not read during this wait).
  virtual int fd() const = 0;
  // True once no key will ever come from it (and none is left to hand over).
  virtual bool ended() const = 0;
  // Hands over keys read before, without reading (piped lines decode their
  // buffer here). Called at the start of every round of a wait.
  virtual void TakeReady(std::vector<int>& /*keys*/) {}
  // The descriptor is readable, hung up or not open (`revents` as poll says):
  // reads once and appends the keys; at the end of the input, ended() turns
  // true.
  virtual void Read(short revents, std::int64_t now_ms, std::vector<int>& keys) = 0;
  // When bytes are held back whose meaning depends on time (a lone Esc): the
  // clock time at which Expire completes them; kNoTimer otherwise.
  static constexpr std::int64_t kNoTimer = -1;
  virtual std::int64_t ExpiresAt() const { return kNoTimer; }
  virtual void Expire(std::int64_t /*now_ms*/, std::vector<int>& /*keys*/) {}
};

class KeyPump {
 public:
  static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

  // Which signals the pump watches (see devices/keys/signal_watch.h).
  enum class Signals {
    kNone,
    kBreak,   // SIGINT alone, as Ctrl-Break; everything else as it was
    kEnding,  // SIGINT as Ctrl-Break, and the signals from outside that end the program
    kAll,     // also suspend, continue and a new size: a display that owns the terminal's modes
  };

  // Why a wait ended.
  enum class Woke {
    kKeys,         // keys came
    kBreak,        // Ctrl-Break from a signal (BreakRequested tells, and takes it)
    kEnded,        // a source ended (`ended_source` says which)
    kDeadline,     // the deadline passed
    kNothingLeft,  // every source has ended and the wait had no deadline
    kSignals,      // the signal handler ended the wait
    kFailed,       // the wait itself failed
  };

  KeyPump();
  ~KeyPump();
  KeyPump(const KeyPump&) = delete;
  KeyPump& operator=(const KeyPump&) = delete;

  // Milliseconds on the pump's clock (steady).
  std::int64_t NowMs() const;

  // The source is read by every wait until it is removed.
  void Add(KeySource& source);
  void Remove(KeySource& source);
  // Registered sources, in the order they were added.
  std::size_t source_count() const;

  // Starts watching `signals` (replacing what was watched), or stops with
  // kNone. The watch is process-wide: one pump watches at a time.
  void Watch(Signals signals);
  // Called with the signals the pump does not handle itself (SIGTSTP,
  // SIGCONT, SIGWINCH), and the keys of the wait under way; true ends the wait
  // (kSignals).
  using SignalHandler = std::function<bool(std::uint64_t bits, std::vector<int>& keys)>;
  void OnSignals(SignalHandler handler);
  // Takes the signals that came: SIGINT becomes a pending break, a signal
  // that ends the program ends it now; returns the rest (SignalWatch::Bit).
  std::uint64_t TakeSignals();
  // The signal that ends the program among those that came, taking them
  // (0: none); for a display whose input hung up.
  int TakeEndingSignal();
  // Stops the process as SIGTSTP would, until SIGCONT.
  void StopSelf();

  // True when Ctrl-Break came from a signal; takes it.
  bool BreakRequested();
  // True when Ctrl-Break came from a signal and was not taken; a load.
  bool break_pending() const;

  // Waits until keys come (appended to `keys`), a source ends, Ctrl-Break
  // comes from a signal, or the clock reaches `deadline_ms`; a deadline in the
  // past only collects what is already there, but waits for a lone Esc to be
  // told apart. Signals that came are taken first in every round.
  Woke Wait(std::int64_t deadline_ms, std::vector<int>& keys);
  // The source that ended the last wait with kEnded.
  KeySource* ended_source() const { return ended_source_; }
  // True when every registered source has ended (also when there is none).
  bool AllEnded() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  KeySource* ended_source_ = nullptr;
};

// Registers a source with a pump for as long as it lives.
class KeySourceRegistration {
 public:
  KeySourceRegistration() = default;
  KeySourceRegistration(KeyPump& pump, KeySource& source) : pump_(&pump), source_(&source) { pump.Add(source); }
  ~KeySourceRegistration() { Reset(); }
  KeySourceRegistration(KeySourceRegistration&& other) noexcept
      : pump_(std::exchange(other.pump_, nullptr)), source_(std::exchange(other.source_, nullptr)) {}
  KeySourceRegistration& operator=(KeySourceRegistration&& other) noexcept {
    if (this != &other) {
      Reset();
      pump_ = std::exchange(other.pump_, nullptr);
      source_ = std::exchange(other.source_, nullptr);
    }
    return *this;
  }
  void Reset() {
    if (pump_) pump_->Remove(*source_);
    pump_ = nullptr;
    source_ = nullptr;
  }

 private:
  KeyPump* pump_ = nullptr;
  KeySource* source_ = nullptr;
};

}  // namespace urok
