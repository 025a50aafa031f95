// The window of urok-view: it shows the pictures the program hands over in
// the shared frames, sends back the keys typed in it, and lingers after the
// program has left (see viewer_main.cpp for the process around it).
#ifndef UROK_DEVICES_WINDOW_VIEWER_H_
#define UROK_DEVICES_WINDOW_VIEWER_H_

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "devices/vga_text/text_pixels.h"
#include "devices/window/linger.h"
#include "devices/window/protocol.h"

namespace urok {

// The size of a picture of each mode.
struct ModeSize {
  int width, height;
};

// Tells the program why there is no window, and ends the viewer.
[[noreturn]] void FailToOpen(const std::string& reason);

class Viewer {
 public:
  Viewer(view::SharedFrames* shared, const char* title, std::uint32_t mode, bool fullscreen)
      : shared_(shared), title_(title), mode_(mode), fullscreen_(fullscreen) {}

  void Open();

  SDL_Renderer* CreateRenderer(bool x11);

  // The index of SDL's software renderer, or -1.
  static int SoftwareDriverIndex();

  [[noreturn]] void Run();

 private:
  void Handle(const SDL_Event& event);

  void HandleKey(const SDL_KeyboardEvent& key);

  void SendKeys(std::string_view bytes);

  void HandleCommand(Sint32 code);

  // Becomes the one lingering picture of this display, replacing any other.
  void Linger();

  void ClosedByUser();

  void TakeFreshFrame();

  // The program changed between text and graphics: the picture changes size,
  // and a window (not a full screen) changes size with it, keeping its scale
  // as far as the desktop allows, as a monitor follows the video mode.
  void SwitchMode(std::uint32_t mode);

  // The largest whole multiple of the size that fits on the desktop.
  static int FitScale(const ModeSize& size);

  // Puts the picture of the front slot into its texture, the text screen in
  // its blink phase of now.
  void Upload();

  // At a blink or cursor edge only the blinking cells and the cursor's cell
  // change: they are drawn again, and only their rows of the texture are
  // replaced.
  void UpdatePhase();

  void Render();

  void ToggleFullscreen();

  // Ends the viewer. The display server removes the window the moment our
  // connection closes, so nothing is torn down by hand: an orderly teardown
  // races with SDL's wake-up messages from the command thread, which may then
  // address the destroyed window, and the display library ends the process
  // with status 1 on the resulting error.
  [[noreturn]] void Quit();

  view::SharedFrames* shared_;
  const char* title_;
  std::unique_ptr<view::LingerRegistry> registry_;  // null: no safe folder to register in
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphics_texture_ = nullptr;
  SDL_Texture* text_texture_ = nullptr;
  std::unique_ptr<TextPixels> text_pixels_;
  std::uint32_t mode_;           // the picture shown: view::kTextMode or view::kGraphicsMode
  bool fullscreen_;
  bool blinking_ = false;        // the text screen has blinking cells
  bool cursor_wanted_ = false;   // the program waits for a key: the cursor blinks
  TextPhase phase_;              // the phase the text texture was drawn in
  bool software_ = false;        // the renderer draws into the window's pixels
  Uint32 command_event_ = 0;
  std::uint32_t front_ = view::SharedFrames::kViewerSlot;
  int keys_fd_ = view::kKeysFd;  // -1 once the program has left
  bool left_ = false;
  bool drop_text_ = false;       // the last key was pressed with Ctrl: its text is not typed
  bool redraw_ = false;
};

}  // namespace urok

#endif  // UROK_DEVICES_WINDOW_VIEWER_H_
