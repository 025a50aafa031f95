#include "devices/window/window_text_device.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/exit.h"
#include "screen/keys.h"

namespace urok {

WindowTextDevice::WindowTextDevice(std::shared_ptr<WindowSession> session)
    : session_(std::move(session)), signals_(std::make_unique<SignalWatch>()) {
  auto keys = std::make_unique<Source>();
  keys->fd = session_->KeysFd();
  sources_.push_back(std::move(keys));
}

WindowTextDevice::~WindowTextDevice() {
  if (!finished_) session_->Close();
}

void WindowTextDevice::Present(const ScreenImage& image) {
  last_ = image;
  TakeSignals();
  session_->ShowText(image, false);
}

std::int64_t WindowTextDevice::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WindowTextDevice::TakeSignals() {
  const std::uint64_t bits = signals_->Take();
  if (bits == 0) return;
  if (bits & SignalWatch::Bit(SIGINT)) break_requested_ = true;
  if (const int signo = SignalWatch::Ending(bits)) EndProgramBySignal(signo);
  // Ctrl-Z in the terminal the program was started from: stop as asked; the
  // window waits meanwhile.
  if (bits & SignalWatch::Bit(SIGTSTP)) signals_->StopSelf();
}

bool WindowTextDevice::BreakRequested() {
  TakeSignals();
  return std::exchange(break_requested_, false);
}

bool WindowTextDevice::ReadFrom(Source& source, std::vector<int>& keys) {
  char chunk[4096];
  const ssize_t n = ::read(source.fd, chunk, sizeof chunk);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  // The viewer writes each key's bytes at once, so an Esc at the end of a
  // read is a lone Esc: nothing to wait for.
  source.decoder.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), keys);
  source.decoder.Flush(keys);
  return true;
}

bool WindowTextDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  // Waiting for a key: the window shows the blinking cursor until the screen
  // changes again.
  if (deadline_ms == kForever) session_->ShowText(last_, true);
  const std::size_t before = keys.size();
  bool polled = false;
  std::vector<pollfd> fds;
  for (;;) {
    TakeSignals();
    if (break_requested_ || keys.size() > before) return true;
    const std::int64_t now = NowMs();
    if (polled && deadline_ms != kForever && now >= deadline_ms) return true;
    const bool all_ended = std::none_of(sources_.begin(), sources_.end(), [](const auto& s) { return s->fd >= 0; });
    if (all_ended && deadline_ms == kForever) return false;
    int timeout = -1;
    if (deadline_ms != kForever) {
      timeout = static_cast<int>(std::clamp<std::int64_t>(deadline_ms - now, 0, INT_MAX));
    }
    fds.clear();
    fds.push_back({signals_->wake_fd(), POLLIN, 0});
    for (const auto& source : sources_) {
      if (source->fd >= 0) fds.push_back({source->fd, POLLIN, 0});
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    polled = true;
    if (ready < 0 && errno != EINTR) return true;
    if (ready <= 0) continue;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      if (p.fd == signals_->wake_fd()) {
        signals_->Drain();  // the signals themselves are taken at the loop's top
        continue;
      }
      const auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s->fd == p.fd; });
      if (it == sources_.end()) continue;
      if (!(p.revents & POLLNVAL) && ReadFrom(**it, keys)) continue;
      if (it == sources_.begin()) {
        // The window's keys ended. A window the user closed sent Ctrl-C
        // first, and the program is on its way out; one that went by itself
        // leaves nothing to answer in.
        (*it)->fd = -1;
        keys_ended_ = true;
        if (keys.size() == before && session_->Lost()) {
          std::fputs("urok: the window went away unexpectedly\n", stderr);
          EndProgram(1);
        }
        return true;
      }
      // An added input ended: the caller gets to look.
      sources_.erase(it);
      return true;
    }
  }
}

void WindowTextDevice::AddInput(int fd) {
  auto source = std::make_unique<Source>();
  source->fd = fd;
  sources_.push_back(std::move(source));
}

void WindowTextDevice::RemoveInput(int fd) {
  // The window's own keys stay.
  if (fd < 0 || sources_.empty()) return;
  sources_.erase(std::remove_if(sources_.begin() + 1, sources_.end(), [fd](const auto& s) { return s->fd == fd; }),
                 sources_.end());
}

void WindowTextDevice::Finish(const ScreenImage& image) {
  if (finished_) return;
  finished_ = true;
  last_ = image;
  session_->ShowText(image, false);
  if (keep_last_screen_) {
    session_->Leave();
  } else {
    session_->Close();
  }
}

std::unique_ptr<WindowTextDevice> OpenWindowTextDevice(const Settings& settings, std::string* why_not) {
  WindowOptions options;
  options.start = WindowStart::kText;
  options.fullscreen = settings.fullscreen;
  auto session = WindowSession::Open(options, why_not);
  if (!session) return nullptr;
  return std::make_unique<WindowTextDevice>(std::move(session));
}

}  // namespace urok
