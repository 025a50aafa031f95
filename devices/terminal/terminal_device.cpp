#include "devices/terminal/terminal_device.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "devices/keys/signal_watch.h"
#include "platform/exit.h"
#include "platform/write_all.h"
#include "screen/keys.h"

namespace urok {

termios RawMode(const termios& original) {
  termios raw = original;
  // Input: no Ctrl-S/Ctrl-Q flow control, so both reach the line editor
  // (Ctrl-S erases a character); Enter arrives as the CR it is, nothing is
  // translated or stripped to 7 bits, and a break on the line raises no signal.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  // Output: no post-processing; the frames say "\r\n" themselves.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Local: no echo and no line buffering (the program echoes and edits);
  // Ctrl-C, Ctrl-Z and Ctrl-\ raise no signal and Ctrl-V/Ctrl-O do nothing of
  // their own: they all arrive as keys, Ctrl-C as the break key.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // A read returns as soon as one byte is there; poll() says when that is.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalDevice::TerminalDevice(const Options& options)
    : options_(options),
      charset_(options.codeset),
      encoder_(charset_, OutputOptions{!options.no_color, TerminalRepeats(options.term)}),
      own_pump_(options.pump ? nullptr : std::make_unique<KeyPump>()),
      pump_(options.pump ? options.pump : own_pump_.get()),
      converter_(options.codeset),
      tty_(std::make_unique<TerminalKeyboard>(
          options.in_fd, [this](std::string_view raw) { return converter_.Convert(raw); },
          TerminalKeyboard::Timing{options.esc_together_ms, options.esc_timeout_ms})) {}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const Options& options) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd)) return nullptr;
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(options));
  if (!device->Start()) return nullptr;
  return device;
}

TerminalDevice::~TerminalDevice() { Restore(); }

bool TerminalDevice::Start() {
  if (tcgetattr(options_.in_fd, &saved_) != 0) return false;
  pump_->Watch(KeyPump::Signals::kAll);
  pump_->OnSignals([this](std::uint64_t bits, std::vector<int>& keys) { return SignalsDuringWait(bits, keys); });
  tty_registration_ = KeySourceRegistration(*pump_, *tty_);
  undo_.emplace_back([this] {
    tty_registration_.Reset();
    pump_->OnSignals({});
    pump_->Watch(KeyPump::Signals::kNone);
  });
  EnterRaw();
  undo_.emplace_back([this] {
    DisarmEmergencyRestore();
    tcsetattr(options_.in_fd, TCSANOW, &saved_);
  });
  size_ = Size();
  if (TooSmall(size_)) {
    // Ask the terminal to grow, and give it a moment to do so.
    WriteAll(GrowRequest(size_));
    const std::int64_t until = NowMs() + options_.grow_wait_ms;
    while (TooSmall(size_) && NowMs() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      size_ = Size();
    }
  }
  return true;
}

void TerminalDevice::EnterRaw() {
  const termios raw = RawMode(saved_);
  // TCSANOW, not TCSAFLUSH: keys typed before the program started stay.
  tcsetattr(options_.in_fd, TCSANOW, &raw);
  ArmEmergencyRestore(options_.in_fd, options_.out_fd, saved_, ScreenEncoder::Leave());
}

void TerminalDevice::Restore() {
  while (!undo_.empty()) {
    const auto undo = std::move(undo_.back());
    undo_.pop_back();
    undo();
  }
}

TerminalSize TerminalDevice::Size() const {
  winsize ws{};
  if (ioctl(options_.out_fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

void TerminalDevice::WriteAll(std::string_view bytes) {
  // A failed write means the terminal is gone: nothing more is written.
  if (output_error_ == 0) output_error_ = urok::WriteAll(options_.out_fd, bytes);
}

void TerminalDevice::MarkDrawn() {
  if (drawn_) return;
  drawn_ = true;
  // Leaving: colours reset, the cursor below the screen and visible.
  undo_.emplace_back([this] { WriteAll(ScreenEncoder::Leave(have_last_ ? RowsUsed(last_) : ScreenImage::kRows)); });
}

void TerminalDevice::Draw() {
  if (!have_last_ || TooSmall(size_)) return;
  const std::string frame = encoder_.Frame(last_);
  if (frame.empty()) return;
  MarkDrawn();
  WriteAll(frame);
}

bool TerminalDevice::HandleSignals() {
  // SIGINT is Ctrl-Break; a signal that ends the program ends it the ordinary
  // way (the screen service unwinds and the terminal is restored on the way
  // out): the pump does both.
  const std::uint64_t bits = pump_->TakeSignals();
  if (pump_->break_pending()) breaking_ = true;
  if (bits == 0) return false;
  ApplySignals(bits);
  return true;
}

bool TerminalDevice::SignalsDuringWait(std::uint64_t bits, std::vector<int>& keys) {
  if (pump_->break_pending()) breaking_ = true;
  // Ctrl-C typed: the program ends now, even if the terminal shrinks meanwhile.
  if (std::find(keys.begin(), keys.end(), key::kBreak) != keys.end()) breaking_ = true;
  ApplySignals(bits);
  // Waiting for the terminal to grow: that wait looks at the size again.
  if (holding_) return true;
  if (!breaking_) HoldWhileTooSmall();
  Draw();  // after a resize or a continue: the whole screen again
  keys.insert(keys.end(), held_keys_.begin(), held_keys_.end());
  held_keys_.clear();
  return false;
}

void TerminalDevice::ApplySignals(std::uint64_t bits) {
  const auto has = [&bits](int signo) { return (bits & SignalWatch::Bit(signo)) != 0; };
  if (has(SIGTSTP)) {
    Suspend();
    bits |= pump_->TakeSignals();
  }
  if (has(SIGCONT)) {
    // Whoever had the terminal meanwhile may have changed its modes.
    EnterRaw();
    encoder_.Invalidate();
    size_ = Size();
  }
  if (has(SIGWINCH)) {
    size_ = Size();
    encoder_.Invalidate();
    if (!TooSmall(size_)) notice_shown_ = false;
  }
}

void TerminalDevice::Suspend() {
  if (drawn_) WriteAll(ScreenEncoder::Leave(have_last_ ? RowsUsed(last_) : ScreenImage::kRows));
  DisarmEmergencyRestore();
  tcsetattr(options_.in_fd, TCSANOW, &saved_);
  pump_->StopSelf();
  EnterRaw();
  size_ = Size();
  encoder_.Invalidate();
}

void TerminalDevice::HangUp() {
  // The terminal's input ends only when it hangs up (in raw mode a read gives
  // 0 or EIO then). SIGHUP comes with it, sooner or later, from the kernel or
  // the shell: end as it would, whichever comes first. A signal that came
  // before (SIGTERM...) ends the program by its own name.
  const int signo = pump_->TakeEndingSignal();
  EndProgramBySignal(signo != 0 ? signo : SIGHUP);
}

void TerminalDevice::HoldWhileTooSmall() {
  while (TooSmall(size_) && !breaking_) {
    if (!notice_shown_) {
      MarkDrawn();
      WriteAll(TooSmallNotice(charset_, size_));
      notice_shown_ = true;
    }
    // Keys typed meanwhile are kept for later; Ctrl-C stops the wait.
    holding_ = true;
    const KeyPump::Woke woke = pump_->Wait(KeyPump::kForever, held_keys_);
    holding_ = false;
    if (woke == KeyPump::Woke::kFailed) break;
    if (woke == KeyPump::Woke::kEnded && pump_->ended_source() == tty_.get()) HangUp();
    if (std::find(held_keys_.begin(), held_keys_.end(), key::kBreak) != held_keys_.end()) breaking_ = true;
    HandleSignals();
  }
  if (!TooSmall(size_) && notice_shown_) {
    notice_shown_ = false;
    encoder_.Invalidate();
  }
}

void TerminalDevice::Present(const ScreenImage& image) {
  last_ = image;
  have_last_ = true;
  HandleSignals();
  if (!breaking_) HoldWhileTooSmall();
  Draw();
}

std::int64_t TerminalDevice::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TerminalDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  if (!held_keys_.empty()) {
    // Typed while the terminal was too small: there for this wait at once.
    keys.insert(keys.end(), held_keys_.begin(), held_keys_.end());
    held_keys_.clear();
    if (HandleSignals()) SignalsDuringWait(0, keys);
    return true;
  }
  const KeyPump::Woke woke = pump_->Wait(deadline_ms, keys);
  if (pump_->break_pending()) breaking_ = true;
  // Ctrl-C: the program ends now, even if the terminal shrinks meanwhile.
  if (std::find(keys.begin(), keys.end(), key::kBreak) != keys.end()) breaking_ = true;
  // The terminal hung up. Another input that ended (a graphics window went
  // away) ends the wait: the caller gets to look.
  if (woke == KeyPump::Woke::kEnded && pump_->ended_source() == tty_.get()) HangUp();
  return true;
}

bool TerminalDevice::BreakRequested() {
  HandleSignals();
  return pump_->BreakRequested();
}

void TerminalDevice::Finish(const ScreenImage& image) {
  if (finished_) return;
  finished_ = true;
  last_ = image;
  have_last_ = true;
  try {
    Draw();
  } catch (...) {
    // Whatever happens, the terminal is restored below.
  }
  Restore();
}

bool AddressesCursor(std::string_view term) { return !term.empty() && term != "dumb"; }

std::unique_ptr<TextDevice> OpenTerminalDevice(const Settings& settings, KeyPump& pump) {
  TerminalDevice::Options options;
  options.in_fd = STDIN_FILENO;
  options.out_fd = STDOUT_FILENO;
  options.codeset = LocaleCodeset();
  const char* term = std::getenv("TERM");
  options.term = term ? term : "";
  // A terminal that cannot place the cursor cannot show the screen: the dump
  // display's plain text serves it better, unless UROK_TEXT=terminal insists.
  if (!AddressesCursor(options.term) && settings.text != TextMode::kTerminal) return nullptr;
  options.no_color = settings.no_color;
  options.pump = &pump;
  return TerminalDevice::Open(options);
}

}  // namespace urok
