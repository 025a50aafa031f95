// urok-view: the window of a graphics program.
//
// Started by the program (see window_display.cpp) with the descriptors
// described in protocol.h. It shows the frames the program hands over, sends
// back the keys typed in the window, and outlives the program when the program
// ends with graphics still on, until the user closes the window or presses a
// key.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "devices/pixels/frame_pixels.h"
#include "devices/window/linger.h"
#include "devices/window/protocol.h"
#include "devices/window/terminal_keys.h"

namespace urok {
namespace {

constexpr int kWidth = IndexedFrame::kWidth;
constexpr int kHeight = IndexedFrame::kHeight;
// Room left for the title bar when choosing the first window size.
constexpr int kDecorationAllowance = 48;

// Commands from the control thread to the event loop, as SDL user events.
constexpr Sint32 kControlEnded = 'E';
// How long a new window waits for the lingering one it replaces to go.
constexpr int kDismissTimeoutMs = 1000;

// Writes what the program takes now. The key socket does not block, so that a
// program which reads no more keys (or is gone) never stalls the window: what
// it does not take is dropped. (platform/write_all.h waits instead.)
void Offer(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void FailToOpen(const std::string& reason) {
  std::string message(1, view::kFailed);
  message += reason;
  std::replace(message.begin(), message.end(), '\n', ' ');
  message += '\n';
  Offer(view::kControlFd, message);
  ::_exit(1);
}

void PushCommand(Uint32 type, Sint32 code) {
  SDL_Event event{};
  event.type = type;
  event.user.code = code;
  SDL_PushEvent(&event);
}

// Turns the program's command bytes into events; many frame notices read at
// once become one.
void ReadCommands(Uint32 type) {
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(view::kControlFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      PushCommand(type, kControlEnded);
      return;
    }
    bool frame = false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == view::kNewFrame) {
        frame = true;
      } else if (buffer[i] == view::kClose || buffer[i] == view::kLeave) {
        if (frame) PushCommand(type, view::kNewFrame);
        frame = false;
        PushCommand(type, buffer[i]);
      }
    }
    if (frame) PushCommand(type, view::kNewFrame);
  }
}

// While the picture lingers: every connection from the same user to our
// registration is a newer window on this display, and this one goes.
void AcceptDismissals(int listening) {
  for (;;) {
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the registration is broken; the window stays until dismissed by hand
    }
    if (view::LingerRegistry::PeerIsSameUser(fd)) ::_exit(0);
    ::close(fd);
  }
}

class Viewer {
 public:
  Viewer(view::SharedFrames* shared, const char* title) : shared_(shared), title_(title) {}

  void Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // An ordinary window: let the desktop's compositor keep drawing it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) FailToOpen(std::string("SDL_Init: ") + SDL_GetError());
    // Without a reachable display SDL falls back to drivers that draw into
    // memory only; a window there would show nothing to anyone.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
      FailToOpen("no display reachable (SDL video driver " + std::string(driver) + ")");
    }
    const int folder = view::OpenRegistryFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp", nullptr);
    if (folder >= 0) {
      registry_ = std::make_unique<view::LingerRegistry>(
          folder, view::DisplayKey(driver, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
    }

    // The largest whole multiple of 640x480 that fits on the desktop.
    int scale = 1;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = std::max(1, std::min(usable.w / kWidth, (usable.h - kDecorationAllowance) / kHeight));
    }
    window_ = SDL_CreateWindow(title_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                               kHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) FailToOpen(std::string("SDL_CreateWindow: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
    renderer_ = CreateRenderer(driver == "x11");
    if (renderer_ == nullptr) FailToOpen(std::string("SDL_CreateRenderer: ") + SDL_GetError());
    // Whole multiples only, each frame pixel a sharp square, black bars around.
    SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture_ == nullptr) FailToOpen(std::string("SDL_CreateTexture: ") + SDL_GetError());

    // Black until the first frame (the slots start zeroed), drawn before the
    // window appears so that it never flashes white.
    Upload(shared_->slots[front_]);
    Render();
    SDL_ShowWindow(window_);
    Render();
    command_event_ = SDL_RegisterEvents(1);
    if (command_event_ == static_cast<Uint32>(-1)) FailToOpen("SDL_RegisterEvents: no user events left");
  }

  SDL_Renderer* CreateRenderer(bool x11) {
    // On X11 the software renderer hands its pixels straight to the server
    // through shared memory. That is plenty for a 640x480 picture and starts
    // in well under a millisecond, where a GL renderer may take hundreds (with
    // a software GL, several hundred). SDL_RENDER_DRIVER still overrides.
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    if (x11 && (chosen == nullptr || *chosen == '\0')) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (SDL_Renderer* software = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE)) return software;
    }
    return SDL_CreateRenderer(window_, -1, 0);
  }

  [[noreturn]] void Run() {
    Offer(view::kControlFd, std::string(1, view::kReady));
    // The new window replaces a picture left on this display by an earlier run.
    if (registry_) registry_->DismissLingering(kDismissTimeoutMs);
    std::thread(ReadCommands, command_event_).detach();
    for (;;) {
      SDL_Event event;
      if (!SDL_WaitEvent(&event)) Quit();
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
      if (redraw_) Render();
    }
  }

 private:
  void Handle(const SDL_Event& event) {
    if (event.type == command_event_) {
      HandleCommand(event.user.code);
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        ClosedByUser();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: ClosedByUser(); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            redraw_ = true;
            break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        Upload(shared_->slots[front_]);
        redraw_ = true;
        break;
      case SDL_KEYDOWN: HandleKey(event.key); break;
      case SDL_TEXTINPUT:
        SendKeys(event.text.text);
        break;
      default: break;
    }
  }

  void HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    const auto mod = key.keysym.mod;
    if (TogglesFullscreen(code, mod)) {
      if (key.repeat == 0) ToggleFullscreen();
      return;
    }
    if (left_) {
      // A key still held from before the program ended repeats; only a new
      // press closes the window.
      if (key.repeat == 0 && ClosesLeftWindow(code, mod)) Quit();
      return;
    }
    SendKeys(TerminalBytes(code, key.keysym.scancode, mod));
  }

  void SendKeys(std::string_view bytes) {
    if (keys_fd_ >= 0 && !bytes.empty()) Offer(keys_fd_, bytes);
  }

  void HandleCommand(Sint32 code) {
    switch (code) {
      case view::kNewFrame:
        TakeFreshFrame();
        break;
      case view::kLeave:
        TakeFreshFrame();
        left_ = true;
        // The program no longer reads keys; let its end of the pipe go.
        ::close(keys_fd_);
        keys_fd_ = -1;
        Linger();
        break;
      case view::kClose:
        Quit();
      case kControlEnded:
        // After Leave the program is expected to go; otherwise it ended
        // without taking its window down (a crash, a kill).
        if (!left_) Quit();
        break;
      default: break;
    }
  }

  // Becomes the one lingering picture of this display, replacing any other.
  void Linger() {
    if (!registry_) return;
    const int listening = registry_->Register(kDismissTimeoutMs);
    if (listening >= 0) std::thread(AcceptDismissals, listening).detach();
  }

  void ClosedByUser() {
    // While the program runs, closing its window is its Ctrl-C: it ends
    // through its own Ctrl-Break path, and knows the window was not lost.
    if (!left_) {
      SendKeys("\x03");
      Offer(view::kControlFd, std::string(1, view::kClosedByUser));
    }
    Quit();
  }

  void TakeFreshFrame() {
    // Clear the notice first: a frame published after this point sends a new
    // one, a frame published before it is seen below.
    shared_->notify_pending.store(0);
    if ((shared_->middle.load() & view::SharedFrames::kFresh) == 0) return;
    front_ = shared_->middle.exchange(front_) & view::SharedFrames::kSlotMask;
    Upload(shared_->slots[front_]);
    redraw_ = true;
  }

  void Upload(const IndexedFrame& frame) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    FrameToArgb(frame, pixels, static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(texture_);
  }

  void Render() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    redraw_ = false;
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw_ = true;
  }

  // Ends the viewer. The display server removes the window the moment our
  // connection closes, so nothing is torn down by hand: an orderly teardown
  // races with SDL's wake-up messages from the command thread, which may then
  // address the destroyed window, and the display library ends the process
  // with status 1 on the resulting error.
  [[noreturn]] void Quit() {
    if (registry_) registry_->Unregister();
    ::_exit(0);
  }

  view::SharedFrames* shared_;
  const char* title_;
  std::unique_ptr<view::LingerRegistry> registry_;  // null: no safe folder to register in
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 command_event_ = 0;
  std::uint32_t front_ = view::SharedFrames::kViewerSlot;
  int keys_fd_ = view::kKeysFd;  // -1 once the program has left
  bool left_ = false;
  bool redraw_ = false;
};

}  // namespace
}  // namespace urok

int main(int argc, char** argv) {
  using namespace urok;
  // Writes to a program that has gone must fail, not kill the window.
  ::signal(SIGPIPE, SIG_IGN);
  const char* title = argc > 1 ? argv[1] : "urok";

  void* map = ::mmap(nullptr, sizeof(view::SharedFrames), PROT_READ | PROT_WRITE, MAP_SHARED, view::kFramesFd, 0);
  if (map == MAP_FAILED) FailToOpen(std::string("mmap: ") + std::strerror(errno));
  ::close(view::kFramesFd);
  auto* shared = std::launder(static_cast<view::SharedFrames*>(map));
  ::fcntl(view::kKeysFd, F_SETFL, ::fcntl(view::kKeysFd, F_GETFL) | O_NONBLOCK);

  // Without a session bus, the bus library would try to start one for every
  // window (dbus-launch); input methods and screen-saver control are not worth
  // that.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  // Desktops group windows by class: use the program's name, not ours.
  ::setenv("SDL_VIDEO_X11_WMCLASS", title, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", title, 0);

  Viewer viewer(shared, title);
  viewer.Open();
  viewer.Run();
}
