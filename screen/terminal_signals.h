// Signals while the terminal is in raw mode.
//
// Signals belong to the whole process, so this is the one place with process
// state. The handlers of the ordinary signals only note the signal and wake
// the main flow through a pipe; the main flow then does the work (repaint,
// suspend, end). The fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// cannot wait for that: their handler writes prepared bytes and sets the saved
// terminal modes back, using only write() and tcsetattr(), then lets the
// signal take its default course.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace urok {

class SignalWatch {
 public:
  // Installs the handlers; at most one watch exists at a time.
  SignalWatch();
  // Puts the previous handlers back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals are waiting to be taken.
  int wake_fd() const;
  // The signals that came since the last call, as a mask of bit (1 << signo).
  std::uint64_t Take();
  // Empties the wake pipe; called when poll() found it readable.
  void Drain();

  // Stops the process with the default action of SIGTSTP and returns when it
  // is continued. The caller leaves raw mode first and enters it again after.
  void StopSelf();

  static constexpr std::uint64_t Bit(int signo) { return std::uint64_t{1} << signo; }

 private:
  bool owner_ = false;  // false: another watch had already installed the handlers
};

// What any sudden end must put back: the terminal modes of `mode_fd` and the
// bytes, written to `out_fd`, that leave the screen tidy. Kept in fixed storage so a signal handler can
// use it. Used by the fatal signals, a second SIGTERM/SIGHUP/SIGQUIT that the
// main flow had no time to take, and exit() called from anywhere.
void ArmEmergencyRestore(int mode_fd, int out_fd, const termios& saved, std::string_view bytes);
void DisarmEmergencyRestore();
// Runs the emergency restore now (once); async-signal-safe.
void EmergencyRestore();

}  // namespace urok
