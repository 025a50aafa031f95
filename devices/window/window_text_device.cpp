#include "devices/window/window_text_device.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "devices/keys/signal_watch.h"
#include "platform/exit.h"
#include "screen/keys.h"

namespace urok {

WindowTextDevice::WindowTextDevice(std::shared_ptr<WindowSession> session, KeyPump* pump)
    : session_(std::move(session)),
      own_pump_(pump ? nullptr : std::make_unique<KeyPump>()),
      pump_(pump ? pump : own_pump_.get()),
      keys_(session_->KeysFd()),
      keys_registration_(*pump_, keys_) {
  pump_->Watch(KeyPump::Signals::kAll);
  pump_->OnSignals([this](std::uint64_t bits, std::vector<int>&) {
    ApplySignals(bits);
    return false;
  });
}

WindowTextDevice::~WindowTextDevice() {
  if (!finished_) session_->Close();
  keys_registration_.Reset();
  pump_->OnSignals({});
  pump_->Watch(KeyPump::Signals::kNone);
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
  // SIGINT is Ctrl-Break, a signal that ends the program ends it: the pump
  // does both.
  ApplySignals(pump_->TakeSignals());
}

void WindowTextDevice::ApplySignals(std::uint64_t bits) {
  // Ctrl-Z in the terminal the program was started from: stop as asked; the
  // window waits meanwhile.
  if (bits & SignalWatch::Bit(SIGTSTP)) pump_->StopSelf();
}

bool WindowTextDevice::BreakRequested() {
  TakeSignals();
  return pump_->BreakRequested();
}

bool WindowTextDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  // Waiting for a key: the window shows the blinking cursor until the screen
  // changes again.
  if (deadline_ms == kForever) session_->ShowText(last_, true);
  const std::size_t before = keys.size();
  switch (pump_->Wait(deadline_ms, keys)) {
    case KeyPump::Woke::kNothingLeft:
      return false;
    case KeyPump::Woke::kEnded:
      if (pump_->ended_source() != &keys_) return true;  // another input ended: the caller gets to look
      // The window's keys ended. A window the user closed sent Ctrl-C first,
      // and the program is on its way out; one that went by itself leaves
      // nothing to answer in.
      keys_ended_ = true;
      if (keys.size() == before && session_->Lost()) {
        std::fputs("urok: the window went away unexpectedly\n", stderr);
        EndProgram(1);
      }
      return true;
    default:
      return true;
  }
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

std::unique_ptr<WindowTextDevice> OpenWindowTextDevice(const Settings& settings, KeyPump& pump,
                                                       std::string* why_not) {
  WindowOptions options;
  options.start = WindowStart::kText;
  options.fullscreen = settings.fullscreen;
  auto session = WindowSession::Open(options, why_not);
  if (!session) return nullptr;
  return std::make_unique<WindowTextDevice>(std::move(session), &pump);
}

}  // namespace urok
