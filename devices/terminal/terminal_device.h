// The terminal display: the 80x25 screen drawn in the terminal the program runs
// in, keys read from it in raw mode.
//
// The screen goes to the top left of the terminal's normal screen (never the
// alternate one), so the last screen stays in view when the program ends; the
// cursor then goes to the line below it. Every terminal mode changed is put
// back on every way out: a normal end, an exception, Ctrl-Break, a signal from
// outside (SIGTERM, SIGHUP, SIGUSR1...), a hang-up, and (through a prepared
// signal-safe path) a crash.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/keys/key_pump.h"
#include "devices/keys/key_sources.h"
#include "devices/terminal/terminal_charset.h"
#include "devices/terminal/terminal_output.h"
#include "devices/terminal/terminal_size.h"
#include "platform/settings.h"
#include "screen/input_decoder.h"
#include "screen/text_device.h"

namespace urok {

// The terminal modes of the keyboard: no line buffering or echo, and the keys
// that the terminal would act on itself (Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q,
// Ctrl-V) come through as bytes. Everything else stays as it was.
termios RawMode(const termios& original);

class TerminalDevice : public TextDevice {
 public:
  struct Options {
    int in_fd = 0;
    int out_fd = 1;
    std::string codeset = "UTF-8";  // the terminal's charset
    std::string term;               // $TERM
    bool no_color = false;
    // An Esc and the bytes that come with it within esc_together_ms were sent
    // together (Alt+key, a key's sequence); a key after a longer pause was
    // typed on its own. Only a lone Esc waits esc_timeout_ms before it counts
    // as the Esc key: long enough for the rest of an arrow key that a slow
    // link delayed, short enough that the line still clears promptly. A key
    // typed after the Esc ends that wait at once. The price: a lone Esc shows
    // only after esc_timeout_ms, and Alt+key that a slow link splits by more
    // than esc_together_ms reads as Esc and the key. See the README.
    int esc_together_ms = 50;
    int esc_timeout_ms = 300;
    int grow_wait_ms = 100;         // time the terminal gets to grow to 80x25
    // The run's key pump, which the terminal's keys and signals go through;
    // nullptr: a pump of the device's own.
    KeyPump* pump = nullptr;
  };

  // Takes over the terminal, or returns nullptr when `in_fd` is not one.
  static std::unique_ptr<TerminalDevice> Open(const Options& options);
  ~TerminalDevice() override;

  void Present(const ScreenImage& image) override;
  std::int64_t NowMs() override;
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  bool BreakRequested() override;
  void Finish(const ScreenImage& image) override;
  int OutputError() const override { return output_error_; }

 private:
  explicit TerminalDevice(const Options& options);
  bool Start();
  void Restore();
  void Draw();
  void MarkDrawn();
  void WriteAll(std::string_view bytes);
  TerminalSize Size() const;
  // Takes the signals that came; true when there were any besides SIGINT.
  bool HandleSignals();
  // Suspend, continue and a new size.
  void ApplySignals(std::uint64_t bits);
  // The pump's handler of those signals during a wait for keys.
  bool SignalsDuringWait(std::uint64_t bits, std::vector<int>& keys);
  void Suspend();
  void EnterRaw();
  void HoldWhileTooSmall();
  // The terminal hung up: ends the program as SIGHUP does.
  [[noreturn]] void HangUp();

  Options options_;
  Charset charset_;
  ScreenEncoder encoder_;
  termios saved_{};
  std::unique_ptr<KeyPump> own_pump_;
  KeyPump* pump_;
  std::vector<std::function<void()>> undo_;  // run in reverse on the way out

  InputConverter converter_;  // the terminal's charset to UTF-8
  std::unique_ptr<TerminalKeyboard> tty_;
  KeySourceRegistration tty_registration_;
  std::vector<int> held_keys_;  // typed while the terminal was too small
  bool holding_ = false;        // waiting for the terminal to grow

  TerminalSize size_;
  ScreenImage last_;
  bool have_last_ = false;
  bool drawn_ = false;          // something was drawn: leave the cursor below it
  bool notice_shown_ = false;   // the too-small notice is on screen
  int output_error_ = 0;        // errno of the write that failed for good
  bool breaking_ = false;       // a break is under way: no more waiting for size
  bool finished_ = false;
};

// Whether a terminal of this $TERM can place the cursor: not "dumb" (Emacs
// shell buffers, editors' output panes), and not an unset or empty TERM.
bool AddressesCursor(std::string_view term);

// Opens the terminal on standard input and output, or returns nullptr when
// they are not both terminals, or when the terminal cannot place the cursor
// and UROK_TEXT does not ask for the terminal display.
// Its keys and signals go through `pump`.
std::unique_ptr<TextDevice> OpenTerminalDevice(const Settings& settings, KeyPump& pump);

}  // namespace urok
