// Signals while the terminal is in raw mode.
//
// Signals belong to the whole process, so this is the one place with process
// state. Every catchable signal that would end the process or leave the
// terminal to someone else is caught, so that the terminal is restored first:
// - The signals sent from outside (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1,
//   SIGUSR2, the timers, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, the real-time
//   signals), and SIGINT, SIGTSTP, SIGCONT and SIGWINCH, are noted: the
//   handler only notes the signal and wakes the main flow through a pipe; the
//   main flow then does the work (break, end, suspend, repaint). A signal that
//   ends the program ends it the ordinary way, every clean-up on the way, and
//   the process then ends by that same signal (EndProgramBySignal).
// - The faults of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT, SIGTRAP, SIGSYS, and SIGXFSZ from a write beyond the file size
//   limit) cannot wait for that: their handler writes prepared bytes and sets
//   the saved terminal modes back, using only write() and tcsetattr(), then
//   lets the signal take its default course.
// A signal from outside that was ignored when the watch started (nohup,
// `trap '' PIPE`) stays ignored.
// A display that leaves the terminal in its own modes (the headless dump) only
// needs the signals from outside that end the program: they too must end it
// the ordinary way, so that the results journal records the attempt left
// unfinished. It watches those alone and leaves SIGINT, suspend and the faults
// to their own handling.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace urok {

class SignalWatch {
 public:
  enum class Scope {
    kAll,           // everything above: a display that owns the terminal's modes
    kEndingSignals  // only the signals from outside that end the program
  };

  // Installs the handlers; at most one watch exists at a time.
  explicit SignalWatch(Scope scope = Scope::kAll);
  // Puts the previous handlers back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals are waiting to be taken.
  int wake_fd() const;
  // The signals that came since the last call, as a mask of Bit(signo).
  std::uint64_t Take();
  // Empties the wake pipe; called when poll() found it readable.
  void Drain();

  // Stops the process with the default action of SIGTSTP and returns when it
  // is continued. The caller leaves raw mode first and enters it again after.
  void StopSelf();

  // Signals are numbered 1 to 64 (SIGRTMAX).
  static constexpr std::uint64_t Bit(int signo) { return std::uint64_t{1} << (signo - 1); }
  // The first signal in `bits` that ends the program, or 0.
  static int Ending(std::uint64_t bits);

 private:
  bool owner_ = false;  // false: another watch had already installed the handlers
};

// What any sudden end must put back: the terminal modes of `mode_fd` and the
// bytes, written to `out_fd`, that leave the screen tidy. Kept in fixed storage so a signal handler can
// use it. Used by the fatal signals, a second ending signal that the
// main flow had no time to take, and exit() called from anywhere.
void ArmEmergencyRestore(int mode_fd, int out_fd, const termios& saved, std::string_view bytes);
void DisarmEmergencyRestore();
// Runs the emergency restore now (once); async-signal-safe.
void EmergencyRestore();

}  // namespace urok
