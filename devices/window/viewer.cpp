// The window of urok-view: opening it, its event loop, the commands of the
// program, the keys typed, and drawing the text screen and the graphics frame.
//
// The text screen blinks here, by the viewer's own clock: the viewer sleeps
// until the next blink or cursor edge or an event, and not at all by the clock
// when nothing on the screen blinks, so the program itself can sleep in its
// wait for a key.
#include "devices/window/viewer.h"

#include <SDL.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "devices/pixels/frame_pixels.h"
#include "devices/vga_text/text_pixels.h"
#include "devices/window/linger.h"
#include "devices/window/protocol.h"
#include "devices/window/terminal_keys.h"

namespace urok {
namespace {


constexpr ModeSize kGraphicsSize{IndexedFrame::kWidth, IndexedFrame::kHeight};
constexpr ModeSize kTextSize{TextPixels::kWidth, TextPixels::kHeight};
constexpr ModeSize SizeOf(std::uint32_t mode) { return mode == view::kTextMode ? kTextSize : kGraphicsSize; }

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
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

}  // namespace

void FailToOpen(const std::string& reason) {
  std::string message(1, view::kFailed);
  message += reason;
  std::replace(message.begin(), message.end(), '\n', ' ');
  message += '\n';
  Offer(view::kControlFd, message);
  ::_exit(1);
}

namespace {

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

}  // namespace

void Viewer::Open() {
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

  const ModeSize size = SizeOf(mode_);
  const int scale = FitScale(size);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width * scale,
                             size.height * scale, flags);
  if (window_ == nullptr) FailToOpen(std::string("SDL_CreateWindow: ") + SDL_GetError());
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
  SDL_SetWindowMinimumSize(window_, size.width, size.height);
  renderer_ = CreateRenderer(driver == "x11");
  if (renderer_ == nullptr) FailToOpen(std::string("SDL_CreateRenderer: ") + SDL_GetError());
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Whole multiples only, each picture pixel a sharp square, black bars around.
  SDL_RenderSetLogicalSize(renderer_, size.width, size.height);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  graphics_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kGraphicsSize.width, kGraphicsSize.height);
  text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    kTextSize.width, kTextSize.height);
  if (graphics_texture_ == nullptr || text_texture_ == nullptr) {
    FailToOpen(std::string("SDL_CreateTexture: ") + SDL_GetError());
  }

  // Black until the first picture (the slots start zeroed: a black frame,
  // and a text screen of blanks on black), drawn before the window appears
  // so that it never flashes white.
  text_pixels_ = std::make_unique<TextPixels>();
  Upload();
  Render();
  SDL_ShowWindow(window_);
  Render();
  command_event_ = SDL_RegisterEvents(1);
  if (command_event_ == static_cast<Uint32>(-1)) FailToOpen("SDL_RegisterEvents: no user events left");
}

SDL_Renderer* Viewer::CreateRenderer(bool x11) {
  // On X11 the software renderer hands its pixels straight to the server
  // through shared memory. That is plenty for a 720x400 or 640x480 picture
  // scaled by whole steps and starts in well under a millisecond, where a
  // GL renderer takes hundreds (with a software GL, several hundred): the
  // window would appear that much later. Every other renderer SDL has on
  // X11 is a GL one, so the software renderer is taken whatever
  // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION say: desktops and
  // game launchers set them for the whole session, with games in mind, and
  // they would otherwise make every urok window slow to open. It is named
  // by its index, since SDL gives SDL_RENDER_DRIVER precedence over the
  // flags. Should it fail to start, SDL's own choice (which follows
  // SDL_RENDER_DRIVER) still gives a window; elsewhere (Wayland) SDL
  // chooses as usual.
  if (x11) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    const int software = SoftwareDriverIndex();
    if (software >= 0) {
      if (SDL_Renderer* renderer = SDL_CreateRenderer(window_, software, SDL_RENDERER_SOFTWARE)) return renderer;
    }
  }
  return SDL_CreateRenderer(window_, -1, 0);
}

int Viewer::SoftwareDriverIndex() {
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) return i;
  }
  return -1;
}

void Viewer::Run() {
  Offer(view::kControlFd, std::string(1, view::kReady));
  // The new window replaces a picture left on this display by an earlier run.
  if (registry_) registry_->DismissLingering(kDismissTimeoutMs);
  std::thread(ReadCommands, command_event_).detach();
  for (;;) {
    SDL_Event event;
    // A text screen with blinking cells or a cursor wakes at its next edge;
    // anything else sleeps until an event comes.
    const std::int64_t edge = mode_ == view::kTextMode ? NextPhaseChange(NowMs(), blinking_, cursor_wanted_) : -1;
    if (edge < 0) {
      if (!SDL_WaitEvent(&event)) Quit();
      Handle(event);
    } else {
      // One millisecond late rather than early, so the phase has changed.
      const auto wait = static_cast<int>(std::max<std::int64_t>(0, edge - NowMs() + 1));
      if (SDL_WaitEventTimeout(&event, wait)) Handle(event);
    }
    while (SDL_PollEvent(&event)) Handle(event);
    if (mode_ == view::kTextMode) UpdatePhase();
    if (redraw_) Render();
  }
}

void Viewer::Handle(const SDL_Event& event) {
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
      Upload();
      break;
    case SDL_KEYDOWN: HandleKey(event.key); break;
    case SDL_TEXTINPUT:
      // The text of a key press follows its key event.
      if (!drop_text_) SendKeys(event.text.text);
      break;
    default: break;
  }
}

void Viewer::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const auto mod = key.keysym.mod;
  drop_text_ = DropsTypedText(mod);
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

void Viewer::SendKeys(std::string_view bytes) {
  if (keys_fd_ >= 0 && !bytes.empty()) Offer(keys_fd_, bytes);
}

void Viewer::HandleCommand(Sint32 code) {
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

void Viewer::Linger() {
  if (!registry_) return;
  const int listening = registry_->Register(kDismissTimeoutMs);
  if (listening >= 0) std::thread(AcceptDismissals, listening).detach();
}

void Viewer::ClosedByUser() {
  // While the program runs, closing its window is its Ctrl-C: it ends
  // through its own Ctrl-Break path, and knows the window was not lost.
  if (!left_) {
    SendKeys("\x03");
    Offer(view::kControlFd, std::string(1, view::kClosedByUser));
  }
  Quit();
}

void Viewer::TakeFreshFrame() {
  // Clear the notice first: a frame published after this point sends a new
  // one, a frame published before it is seen below.
  shared_->notify_pending.store(0);
  if ((shared_->middle.load() & view::SharedFrames::kFresh) == 0) return;
  front_ = shared_->middle.exchange(front_) & view::SharedFrames::kSlotMask;
  const view::Picture& picture = shared_->slots[front_];
  const std::uint32_t mode = picture.mode == view::kTextMode ? view::kTextMode : view::kGraphicsMode;
  if (mode == view::kTextMode) {
    blinking_ = AnyBlinking(picture.text);
    cursor_wanted_ = picture.cursor_wanted != 0;
  }
  if (mode != mode_) SwitchMode(mode);
  Upload();
}

void Viewer::SwitchMode(std::uint32_t mode) {
  const ModeSize old_size = SizeOf(mode_);
  const ModeSize size = SizeOf(mode);
  mode_ = mode;
  SDL_RenderSetLogicalSize(renderer_, size.width, size.height);
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int scale = std::max(1, std::min({w / old_size.width, h / old_size.height, FitScale(size)}));
    SDL_SetWindowMinimumSize(window_, std::min(kTextSize.width, kGraphicsSize.width),
                             std::min(kTextSize.height, kGraphicsSize.height));
    SDL_SetWindowSize(window_, size.width * scale, size.height * scale);
    SDL_SetWindowMinimumSize(window_, size.width, size.height);
  }
  redraw_ = true;
}

int Viewer::FitScale(const ModeSize& size) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / size.width, (usable.h - kDecorationAllowance) / size.height));
}

void Viewer::Upload() {
  const view::Picture& picture = shared_->slots[front_];
  SDL_Texture* texture = mode_ == view::kTextMode ? text_texture_ : graphics_texture_;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  if (mode_ == view::kTextMode) {
    phase_ = PhaseAt(NowMs(), cursor_wanted_);
    RenderText(picture.text, phase_, *text_pixels_);
    TextPixelsToArgb(*text_pixels_, pixels, static_cast<std::size_t>(pitch));
  } else {
    FrameToArgb(picture.frame, pixels, static_cast<std::size_t>(pitch));
  }
  SDL_UnlockTexture(texture);
  redraw_ = true;
}

void Viewer::UpdatePhase() {
  const TextPhase phase = PhaseAt(NowMs(), cursor_wanted_);
  const bool blink_changed = phase.blink_on != phase_.blink_on;
  const bool cursor_changed = phase.cursor_on != phase_.cursor_on;
  if (!blink_changed && !cursor_changed) return;
  phase_ = phase;
  const ScreenImage& text = shared_->slots[front_].text;
  bool band_drawn = false;
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    bool row_changed = false;
    for (int column = 0; column < ScreenImage::kColumns; ++column) {
      const bool changes = (blink_changed && (text.at(column, row).attr & 0x80) != 0) ||
                           (cursor_changed && column == text.cursor_x && row == text.cursor_y);
      if (!changes) continue;
      RenderCell(text, column, row, phase, *text_pixels_);
      row_changed = true;
    }
    if (!row_changed) continue;
    const SDL_Rect band{0, row * TextPixels::kCellHeight, TextPixels::kWidth, TextPixels::kCellHeight};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(text_texture_, &band, &pixels, &pitch) != 0) continue;
    TextRowsToArgb(*text_pixels_, band.y, band.h, pixels, static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(text_texture_);
    // The software renderer draws into the window's own pixels, which keep
    // what was drawn: copying the changed band is enough, where another
    // renderer draws the whole picture again.
    if (software_ && !redraw_) {
      SDL_RenderCopy(renderer_, text_texture_, &band, &band);
      band_drawn = true;
    } else {
      redraw_ = true;
    }
  }
  if (band_drawn && !redraw_) SDL_RenderPresent(renderer_);
}

void Viewer::Render() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, mode_ == view::kTextMode ? text_texture_ : graphics_texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  redraw_ = false;
}

void Viewer::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

void Viewer::Quit() {
  if (registry_) registry_->Unregister();
  ::_exit(0);
}

}  // namespace urok
