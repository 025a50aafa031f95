#include "devices/window/window_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "devices/window/protocol.h"
#include "platform/program_files.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace urok {
namespace {

using Clock = std::chrono::steady_clock;

// How long Close waits for the viewer to take its window down before it is
// killed.
constexpr int kCloseTimeoutMs = 1000;

// The frame slots shared with the viewer: built in the mapping when it is
// made, taken down and unmapped when the owner goes.
class SharedFramesMap {
 public:
  explicit SharedFramesMap(UniqueMapping mapping) : mapping_(std::move(mapping)) {
    if (mapping_) frames_ = new (mapping_.get()) view::SharedFrames();
  }
  SharedFramesMap(SharedFramesMap&& other) noexcept
      : mapping_(std::move(other.mapping_)), frames_(std::exchange(other.frames_, nullptr)) {}
  SharedFramesMap& operator=(SharedFramesMap&&) = delete;
  ~SharedFramesMap() { reset(); }

  view::SharedFrames* operator->() const { return frames_; }
  explicit operator bool() const { return frames_ != nullptr; }
  void reset() {
    if (frames_ != nullptr) frames_->~SharedFrames();
    frames_ = nullptr;
    mapping_.reset();
  }

 private:
  UniqueMapping mapping_;
  view::SharedFrames* frames_ = nullptr;
};

bool Fail(std::string* why_not, std::string reason) {
  if (why_not) *why_not = std::move(reason);
  return false;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string DefaultViewer() {
  // A build folder has it beside the programs; an installation in libexec/urok/.
  return FindProgramFile({"urok-view", "../libexec/urok/urok-view"}).string();
}

std::string DefaultTitle() {
  std::string self = SelfPath();
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? self : self.substr(slash + 1);
}

// The descriptor itself, or a copy of it above the standard streams when it
// took the place of a closed one: a program started with its standard input
// or output closed must not read keys from, or write messages into, the
// viewer's channels.
UniqueFd AboveStandardStreams(UniqueFd fd) {
  if (!fd || fd.get() > STDERR_FILENO) return fd;
  return UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

// A copy of fd at 10 or above, so that moving it to 3..5 in the viewer is
// always a real dup2 (one onto itself would keep its close-on-exec flag).
UniqueFd HighCopy(int fd) { return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 10)); }

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads one byte before the deadline: 1 read, 0 end of file, -1 timeout or error.
int ReadByte(int fd, char& byte, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return -1;
    return static_cast<int>(n);
  }
}

// Waits for the viewer to end: its end of the control socket closes when its
// process goes. Kills it when the deadline passes first. Then reaps it.
void EndViewer(pid_t pid, int control, Clock::time_point deadline) {
  bool ended = false;
  if (control >= 0) {
    char byte = 0;
    for (;;) {
      const int got = ReadByte(control, byte, deadline);
      if (got == 1) continue;  // a late answer; keep waiting for the end
      ended = got == 0;
      break;
    }
  }
  if (!ended) ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

class Session final : public WindowSession, public std::enable_shared_from_this<Session> {
 public:
  Session(pid_t pid, UniqueFd control, UniqueFd keys, SharedFramesMap shared)
      : pid_(pid), control_(std::move(control)), keys_(std::move(keys)), shared_(std::move(shared)) {}

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() override {
    if (!finished_) Session::Close();
  }

  void ShowText(const ScreenImage& image, bool cursor_wanted) override {
    text_ = image;
    cursor_wanted_ = cursor_wanted;
    if (!graphics_on_) PublishText();
  }

  void ShowGraphics(const IndexedFrame& frame) {
    graphics_on_ = true;
    Publish([&frame](view::Picture& slot) {
      slot.mode = view::kGraphicsMode;
      slot.frame = frame;
    });
  }

  // Graphics ends: the text screen comes back as it was left.
  void EndGraphics() {
    if (!graphics_on_) return;
    graphics_on_ = false;
    PublishText();
  }

  std::unique_ptr<GraphicsDisplay> Graphics() override;

  int KeysFd() const override { return keys_.get(); }

  bool Lost() override {
    if (finished_ || !control_) return false;
    TakeWord();
    if (lost_ || closed_by_user_ || !keys_) return lost_;
    // A viewer that has let go of the key pipe is on its way out. Its end of
    // the control socket may close a moment after the pipe's (a process's
    // descriptors are released one by one), so wait for it a little.
    pollfd k{keys_.get(), 0, 0};
    if (::poll(&k, 1, 0) == 1 && (k.revents & (POLLHUP | POLLERR)) != 0) {
      pollfd c{control_.get(), POLLIN, 0};
      while (::poll(&c, 1, kCloseTimeoutMs) < 0 && errno == EINTR) {
      }
      TakeWord();
      // Still open: a viewer that takes no keys and does not end is no
      // window either.
      if (!closed_by_user_) lost_ = true;
    }
    return lost_;
  }

  void Close() override {
    if (finished_) return;
    finished_ = true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kCloseTimeoutMs);
    Send(view::kClose);
    ::shutdown(control_.get(), SHUT_WR);
    EndViewer(pid_, control_.get(), deadline);
    Release();
  }

  void Leave() override {
    if (finished_) return;
    finished_ = true;
    // The viewer runs in its own session and holds none of our streams; after
    // this byte it no longer needs us, and end of file on the socket is
    // expected rather than a sign of a crash.
    Send(view::kLeave);
    Release();
  }

 private:
  // Copies a picture into the program's slot and hands it to the viewer.
  template <typename Fill>
  void Publish(Fill fill) {
    if (finished_ || viewer_gone_) return;
    fill(shared_->slots[slot_]);
    const std::uint32_t previous = shared_->middle.exchange(slot_ | view::SharedFrames::kFresh);
    slot_ = previous & view::SharedFrames::kSlotMask;
    if (shared_->notify_pending.exchange(1) == 0) Send(view::kNewFrame);
  }

  void PublishText() {
    // A text screen is presented before every wait; the same one again
    // changes nothing the viewer shows.
    if (published_text_ && published_cursor_ == cursor_wanted_ && published_.cells == text_.cells &&
        published_.cursor_x == text_.cursor_x && published_.cursor_y == text_.cursor_y) {
      return;
    }
    published_ = text_;
    published_cursor_ = cursor_wanted_;
    published_text_ = true;
    Publish([this](view::Picture& slot) {
      slot.mode = view::kTextMode;
      slot.cursor_wanted = cursor_wanted_ ? 1 : 0;
      slot.text = text_;
    });
  }

  // Reads what the viewer said on the control socket since start-up: only
  // that the user closed the window, or its end.
  void TakeWord() {
    while (!lost_ && !closed_by_user_) {
      char byte = 0;
      const ssize_t n = ::recv(control_.get(), &byte, 1, MSG_DONTWAIT);
      if (n == 1) {
        closed_by_user_ = byte == view::kClosedByUser;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        lost_ = true;
      }
    }
  }

  void Send(char command) {
    if (viewer_gone_ || !control_) return;
    for (;;) {
      const ssize_t n = ::send(control_.get(), &command, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n == 1) return;
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN cannot happen with at most one frame notice in flight; any
      // other failure means the viewer is gone (its window was closed).
      if (n < 0 && errno != EAGAIN) viewer_gone_ = true;
      return;
    }
  }

  void Release() {
    control_.reset();
    keys_.reset();
    shared_.reset();
  }

  pid_t pid_;
  UniqueFd control_;
  UniqueFd keys_;
  SharedFramesMap shared_;
  std::uint32_t slot_ = view::SharedFrames::kProgramSlot;
  ScreenImage text_;           // the text screen as the program last showed it
  bool cursor_wanted_ = false;
  ScreenImage published_;      // the text screen the viewer has
  bool published_cursor_ = false;
  bool published_text_ = false;
  bool graphics_on_ = false;
  bool viewer_gone_ = false;
  bool closed_by_user_ = false;
  bool lost_ = false;
  bool finished_ = false;
};

// Graphics in a session's window. `own_window`: a graphics program's window,
// which graphics opens and ends; otherwise graphics borrows the window of the
// run's text screen and gives it back when it ends.
class GraphicsFace final : public GraphicsDisplay {
 public:
  GraphicsFace(std::shared_ptr<Session> session, bool own_window)
      : session_(std::move(session)), own_window_(own_window) {}
  ~GraphicsFace() override {
    if (own_window_) session_->Close();
  }
  GraphicsFace(const GraphicsFace&) = delete;
  GraphicsFace& operator=(const GraphicsFace&) = delete;

  void Present(const IndexedFrame& frame) override { session_->ShowGraphics(frame); }
  int InputFd() const override { return own_window_ ? session_->KeysFd() : -1; }
  bool Lost() override { return session_->Lost(); }
  void Close() override {
    if (own_window_) {
      session_->Close();
    } else {
      session_->EndGraphics();
    }
  }
  // Borrowed: the picture stays on until the text display ends the run.
  void Leave() override {
    if (own_window_) session_->Leave();
  }

 private:
  std::shared_ptr<Session> session_;
  bool own_window_;
};

std::unique_ptr<GraphicsDisplay> Session::Graphics() {
  return std::make_unique<GraphicsFace>(shared_from_this(), false);
}

// posix_spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

std::shared_ptr<Session> Open(const WindowOptions& options, std::string* why_not) {
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) {
    Fail(why_not, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  const std::string viewer = options.viewer.empty() ? DefaultViewer() : options.viewer;
  if (::access(viewer.c_str(), X_OK) != 0) {
    Fail(why_not, ErrnoText(viewer.c_str()));
    return nullptr;
  }
  const std::string title = options.title.empty() ? DefaultTitle() : options.title;

  // The frame slots.
  UniqueFd frames(::memfd_create("urok-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!frames) {
    Fail(why_not, ErrnoText("memfd_create"));
    return nullptr;
  }
  constexpr auto kSize = sizeof(view::SharedFrames);
  if (::ftruncate(frames.get(), static_cast<off_t>(kSize)) != 0) {
    Fail(why_not, ErrnoText("ftruncate"));
    return nullptr;
  }
  // A fixed size protects the viewer from a shrinking file (and SIGBUS).
  ::fcntl(frames.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  SharedFramesMap shared(UniqueMapping(::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, frames.get(), 0),
                                      kSize));
  if (!shared) {
    Fail(why_not, ErrnoText("mmap"));
    return nullptr;
  }

  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    Fail(why_not, ErrnoText("socketpair"));
    return nullptr;
  }
  UniqueFd control = AboveStandardStreams(UniqueFd(sv[0]));
  UniqueFd viewer_control(sv[1]);
  int kp[2];
  if (::pipe2(kp, O_CLOEXEC) != 0) {
    Fail(why_not, ErrnoText("pipe2"));
    return nullptr;
  }
  UniqueFd keys = AboveStandardStreams(UniqueFd(kp[0]));
  UniqueFd viewer_keys(kp[1]);
  if (!control || !keys) {
    Fail(why_not, ErrnoText("fcntl"));
    return nullptr;
  }
  ::fcntl(keys.get(), F_SETFL, ::fcntl(keys.get(), F_GETFL) | O_NONBLOCK);

  UniqueFd child_frames = HighCopy(frames.get());
  UniqueFd child_control = HighCopy(viewer_control.get());
  UniqueFd child_keys = HighCopy(viewer_keys.get());
  if (!child_frames || !child_control || !child_keys) {
    Fail(why_not, ErrnoText("fcntl"));
    return nullptr;
  }

  SpawnSetup setup;
  // Its own session: closing the terminal does not end the window, and the
  // terminal's Ctrl-C goes to the program only. Its standard streams go to
  // /dev/null, so it keeps no terminal or pipe of the caller open.
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP,
                  SIGTTIN, SIGTTOU, SIGWINCH}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  // UROK_VIEW_LOG names a file for the viewer's own complaints (SDL, X), for
  // finding out why a window misbehaves.
  const char* log = std::getenv("UROK_VIEW_LOG");
  UniqueFd child_log;
  if (log != nullptr && *log != '\0') {
    UniqueFd opened(::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (opened) child_log = HighCopy(opened.get());
  }
  if (child_log) {
    posix_spawn_file_actions_adddup2(&setup.actions, child_log.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions, child_frames.get(), view::kFramesFd);
  posix_spawn_file_actions_adddup2(&setup.actions, child_control.get(), view::kControlFd);
  posix_spawn_file_actions_adddup2(&setup.actions, child_keys.get(), view::kKeysFd);
  // Whatever else the program has open, inherited or not marked close-on-exec,
  // stays out of the viewer.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, view::kKeysFd + 1);

  std::string argv0 = viewer;
  std::string argv1 = title;
  std::string argv2 = options.start == WindowStart::kText ? "text" : "graphics";
  std::string argv3 = "fullscreen";
  // A graphics window in a window needs only the title.
  const bool plain = options.start == WindowStart::kGraphics && !options.fullscreen;
  char* argv[] = {argv0.data(), argv1.data(), plain ? nullptr : argv2.data(),
                  options.fullscreen ? argv3.data() : nullptr, nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, viewer.c_str(), &setup.actions, &setup.attr, argv, environ);
  child_frames.reset();
  child_control.reset();
  child_keys.reset();
  child_log.reset();
  viewer_control.reset();
  viewer_keys.reset();
  frames.reset();
  if (spawned != 0) {
    errno = spawned;
    Fail(why_not, ErrnoText(viewer.c_str()));
    return nullptr;
  }

  const auto deadline = Clock::now() + std::chrono::milliseconds(options.start_timeout_ms);
  char answer = 0;
  const int got = ReadByte(control.get(), answer, deadline);
  if (got == 1 && answer == view::kReady) {
    return std::make_shared<Session>(pid, std::move(control), std::move(keys), std::move(shared));
  }

  std::string reason;
  if (got == 1 && answer == view::kFailed) {
    char c = 0;
    while (reason.size() < 400 && ReadByte(control.get(), c, deadline) == 1 && c != '\n') reason += c;
    reason = "the window did not open: " + reason;
  } else if (got == 0) {
    reason = "the viewer ended without opening its window";
  } else if (got == 1) {
    reason = "the viewer gave an unexpected answer";
  } else {
    reason = "the viewer did not answer within " + std::to_string(options.start_timeout_ms) + " ms";
  }
  Fail(why_not, std::move(reason));
  ::shutdown(control.get(), SHUT_WR);
  // A viewer that has given up is already on its way out; a silent one is
  // killed at once.
  EndViewer(pid, got == 1 ? control.get() : -1, Clock::now() + std::chrono::milliseconds(kCloseTimeoutMs));
  return nullptr;
}

}  // namespace

std::shared_ptr<WindowSession> WindowSession::Open(const WindowOptions& options, std::string* why_not) {
  return urok::Open(options, why_not);
}

std::unique_ptr<GraphicsDisplay> OpenWindowDisplay(const WindowOptions& options, std::string* why_not) {
  auto session = urok::Open(options, why_not);
  if (!session) return nullptr;
  return std::make_unique<GraphicsFace>(std::move(session), true);
}

std::unique_ptr<GraphicsDisplay> OpenWindowDisplay() { return OpenWindowDisplay(WindowOptions{}, nullptr); }

}  // namespace urok
