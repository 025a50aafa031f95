// The text screen in a desktop window (UROK_TEXT=window, or by default when
// there is no terminal but a display).
//
// The viewer draws the 80x25 cells as a VGA text mode does (720x400, 9x16
// cells, the 8x16 console font, the PC palette) and blinks the blinking cells
// and the cursor by its own clock, so this side only hands over a screen when
// it changes and sleeps in poll() while the program waits. The cursor is shown
// only while the program waits for a key, as in the terminal. The window's
// keys come as the bytes a terminal would send (UTF-8 text, CR, 0x7F, Esc,
// control bytes), through the same decoder as the terminal's: і becomes i,
// characters outside code page 866 are dropped. Closing the window is
// Ctrl-Break.
//
// The graphics of the same run borrow the window (WindowSession::Graphics), so
// a run has one window that switches between text and graphics.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/keys/key_pump.h"
#include "devices/keys/key_sources.h"
#include "devices/window/window_display.h"
#include "platform/settings.h"
#include "screen/input_decoder.h"
#include "screen/text_device.h"

namespace urok {

class WindowTextDevice final : public TextDevice {
 public:
  // The window's keys and the signals go through `pump` (nullptr: a pump of
  // its own).
  explicit WindowTextDevice(std::shared_ptr<WindowSession> session, KeyPump* pump = nullptr);
  ~WindowTextDevice() override;
  WindowTextDevice(const WindowTextDevice&) = delete;
  WindowTextDevice& operator=(const WindowTextDevice&) = delete;

  void Present(const ScreenImage& image) override;
  std::int64_t NowMs() override;
  // Keys typed in the window before the wait (during a Delay, or before the
  // program first asked) are there for it: the key pipe holds them. When the
  // window went away by itself the program ends with exit code 1 and a line
  // on standard error, as a graphics program does.
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override;
  // SIGINT (Ctrl-C in a terminal the program was started from) is Ctrl-Break;
  // SIGTERM, SIGHUP and the like end the program the ordinary way.
  bool BreakRequested() override;
  // Shows the last screen. With KeepLastScreen (a normal end) it stays up
  // until the user presses a key in the window or closes it, without the
  // program; otherwise the window goes now.
  void Finish(const ScreenImage& image) override;

  void KeepLastScreen(bool keep) { keep_last_screen_ = keep; }
  WindowSession& session() { return *session_; }

 private:
  // Suspend (Ctrl-Z in the terminal the program was started from).
  void TakeSignals();
  void ApplySignals(std::uint64_t bits);

  std::shared_ptr<WindowSession> session_;
  std::unique_ptr<KeyPump> own_pump_;
  KeyPump* pump_;
  KeyPipe keys_;
  KeySourceRegistration keys_registration_;
  ScreenImage last_;
  bool keys_ended_ = false;
  bool keep_last_screen_ = false;
  bool finished_ = false;
};

// Opens the window of the text screen, titled with the program's name, or
// returns nullptr with the reason in why_not (see OpenWindowDisplay).
// Its keys and signals go through `pump`.
std::unique_ptr<WindowTextDevice> OpenWindowTextDevice(const Settings& settings, KeyPump& pump,
                                                       std::string* why_not = nullptr);

}  // namespace urok
