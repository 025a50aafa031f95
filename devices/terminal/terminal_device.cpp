#include "devices/terminal/terminal_device.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>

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
      encoder_(charset_, OutputOptions{!options.no_color, TerminalRepeats(options.term)}) {
  tty_.fd = options.in_fd;
  tty_.decoder = InputDecoder(InputDecoder::Timing::kKeyboard);
  tty_.converter = std::make_unique<InputConverter>(options.codeset);
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const Options& options) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd)) return nullptr;
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(options));
  if (!device->Start()) return nullptr;
  return device;
}

TerminalDevice::~TerminalDevice() { Restore(); }

bool TerminalDevice::Start() {
  if (tcgetattr(options_.in_fd, &saved_) != 0) return false;
  signals_ = std::make_unique<SignalWatch>();
  undo_.emplace_back([this] { signals_.reset(); });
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
      poll(nullptr, 0, 10);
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
  std::uint64_t bits = signals_ ? signals_->Take() : 0;
  if (bits == 0) return false;
  const auto has = [&bits](int signo) { return (bits & SignalWatch::Bit(signo)) != 0; };
  if (has(SIGINT)) {
    break_requested_ = true;
    breaking_ = true;
  }
  // A signal that ends the program ends it the ordinary way: the screen
  // service unwinds and the terminal is restored on the way out.
  if (const int signo = SignalWatch::Ending(bits)) EndProgramBySignal(signo);
  if (has(SIGTSTP)) {
    Suspend();
    bits |= signals_->Take();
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
  return true;
}

void TerminalDevice::Suspend() {
  if (drawn_) WriteAll(ScreenEncoder::Leave(have_last_ ? RowsUsed(last_) : ScreenImage::kRows));
  DisarmEmergencyRestore();
  tcsetattr(options_.in_fd, TCSANOW, &saved_);
  signals_->StopSelf();
  EnterRaw();
  size_ = Size();
  encoder_.Invalidate();
}

void TerminalDevice::HangUp() {
  // The terminal's input ends only when it hangs up (in raw mode a read gives
  // 0 or EIO then). SIGHUP comes with it, sooner or later, from the kernel or
  // the shell: end as it would, whichever comes first. A signal that came
  // before (SIGTERM...) ends the program by its own name.
  const int signo = SignalWatch::Ending(signals_->Take());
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
    pollfd fds[2] = {{signals_->wake_fd(), POLLIN, 0}, {tty_.fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) signals_->Drain();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      if (!ReadFrom(tty_, held_keys_)) HangUp();
      if (std::find(held_keys_.begin(), held_keys_.end(), key::kBreak) != held_keys_.end()) {
        breaking_ = true;
      }
    }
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

bool TerminalDevice::ReadFrom(Source& source, std::vector<int>& keys) {
  char chunk[4096];
  const ssize_t n = ::read(source.fd, chunk, sizeof chunk);
  if (n == 0) return false;
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  const std::string_view raw(chunk, static_cast<std::size_t>(n));
  const std::int64_t now = NowMs();
  if (&source != &tty_) {
    // A window writes each key's bytes at once, so an Esc at the end of a
    // read is a lone Esc: nothing to wait for.
    source.decoder.Feed(raw, keys);
    source.decoder.Flush(keys);
    return true;
  }
  // An Esc held back since an earlier read that came a while ago stood alone:
  // what follows was typed after it, not sent with it.
  if (source.esc_since >= 0 && now - source.esc_since >= options_.esc_together_ms) source.decoder.Pause();
  source.decoder.Feed(source.converter ? source.converter->Convert(raw) : std::string(raw), keys);
  // Bytes held back (an Esc, an introducer) wait a short time for the rest;
  // every new byte starts that time anew. A sequence under way has no time
  // limit: its end comes when it comes, and its bytes never become text.
  source.esc_since = source.decoder.pending() ? now : -1;
  return true;
}

void TerminalDevice::ExpireEsc(Source& source, std::vector<int>& keys, std::int64_t now) {
  if (source.esc_since < 0 || now - source.esc_since < options_.esc_timeout_ms) return;
  source.decoder.Flush(keys);
  source.esc_since = -1;
}

bool TerminalDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  const std::size_t before = keys.size();
  keys.insert(keys.end(), held_keys_.begin(), held_keys_.end());
  held_keys_.clear();
  bool polled = false;
  const bool just_looking = deadline_ms != kForever && deadline_ms <= NowMs();
  std::vector<pollfd> fds;
  for (;;) {
    if (HandleSignals()) {
      if (!breaking_) HoldWhileTooSmall();
      Draw();  // after a resize or a continue: the whole screen again
      keys.insert(keys.end(), held_keys_.begin(), held_keys_.end());
      held_keys_.clear();
    }
    if (break_requested_ || keys.size() > before) return true;

    const std::int64_t now = NowMs();
    ExpireEsc(tty_, keys, now);
    for (auto& source : extra_) ExpireEsc(*source, keys, now);
    if (keys.size() > before) return true;

    const bool esc_waiting = tty_.esc_since >= 0 ||
        std::any_of(extra_.begin(), extra_.end(), [](const auto& s) { return s->esc_since >= 0; });
    const bool deadline_passed = deadline_ms != kForever && now >= deadline_ms;
    // A look at what is there (KeyPressed) waits for an Esc to be told apart;
    // a timed wait (Delay) ends at its deadline and leaves the Esc waiting.
    const bool esc_holds = esc_waiting && just_looking;
    if (polled && deadline_passed && !esc_holds) return true;
    std::int64_t timeout = -1;  // no deadline: block until something comes
    if (deadline_ms != kForever && !(deadline_passed && esc_holds)) {
      timeout = std::max<std::int64_t>(0, deadline_ms - now);
    }
    const auto esc_wait = [&](const Source& source) {
      if (source.esc_since < 0) return;
      const std::int64_t left = std::max<std::int64_t>(0, source.esc_since + options_.esc_timeout_ms - now);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    };
    esc_wait(tty_);
    for (const auto& source : extra_) esc_wait(*source);

    fds.clear();
    fds.push_back({signals_->wake_fd(), POLLIN, 0});
    fds.push_back({tty_.fd, POLLIN, 0});
    for (const auto& source : extra_) fds.push_back({source->fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX)));
    polled = true;
    if (ready < 0 && errno != EINTR) return true;
    if (ready <= 0) continue;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      if (p.fd == signals_->wake_fd()) {
        signals_->Drain();  // the signals themselves are taken at the loop's top
        continue;
      }
      if (p.fd == tty_.fd) {
        if (!ReadFrom(tty_, keys)) HangUp();
        // Ctrl-C: the program ends now, even if the terminal shrinks meanwhile.
        if (std::find(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end(), key::kBreak) != keys.end()) {
          breaking_ = true;
        }
        continue;
      }
      const auto it = std::find_if(extra_.begin(), extra_.end(), [&](const auto& s) { return s->fd == p.fd; });
      if (it == extra_.end()) continue;
      if ((p.revents & POLLNVAL) || !ReadFrom(**it, keys)) {
        // An added input ended (a graphics window went away): the caller
        // gets to look before the wait goes on.
        extra_.erase(it);
        return true;
      }
    }
  }
}

bool TerminalDevice::BreakRequested() {
  HandleSignals();
  return std::exchange(break_requested_, false);
}

void TerminalDevice::AddInput(int fd) {
  auto source = std::make_unique<Source>();
  source->fd = fd;  // a window sends UTF-8 whatever the locale says
  extra_.push_back(std::move(source));
}

void TerminalDevice::RemoveInput(int fd) {
  std::erase_if(extra_, [fd](const auto& s) { return s->fd == fd; });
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

std::unique_ptr<TextDevice> OpenTerminalDevice(const Settings& settings) {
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
  return TerminalDevice::Open(options);
}

}  // namespace urok
