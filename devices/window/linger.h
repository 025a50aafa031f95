// At most one lingering picture per user and display.
//
// A program that ends with graphics on leaves its last picture up in its
// viewer. Such a viewer registers itself under a name made of the display's
// name, as a listening socket in a folder only the user can enter. A viewer
// that opens a new window on the same display, or starts to linger itself,
// connects to that socket, which tells the lingering viewer to go, and waits
// until it has gone. So a class that runs pcpicture twenty times has one
// window up, not twenty.
//
// The folder is $XDG_RUNTIME_DIR when it is safe (a real folder, owned by the
// user, closed to everyone else), otherwise /tmp/urok-<uid>, made with mode
// 0700 and used only when it passes the same checks. When that name is taken
// by anything else (another user made it first), a private folder of a random
// name, /tmp/urok-<uid>-XXXXXX, is made once with mkdtemp and found again by
// every later run: of the folders of that form that pass the same checks, the
// first by name that holds a registration, else the first by name. Nothing is
// created in, or trusted from, a folder another user could write to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace urok::view {

// The part of the registration name that tells displays apart: the video
// driver and the display it reaches, reduced to characters safe in a file
// name. ":0" and ":0.0" are one X display.
std::string DisplayKey(std::string_view video_driver, const char* x_display, const char* wayland_display);

// Opens the folder for the registrations: `runtime_dir` (normally
// $XDG_RUNTIME_DIR, may be null) when it is safe, else `fallback_parent`/
// urok-<uid>, created if missing, else a private `fallback_parent`/
// urok-<uid>-XXXXXX, found or made. Returns a descriptor of the folder, or -1
// with the reason in why_not.
int OpenRegistryFolder(const char* runtime_dir, const std::string& fallback_parent, std::string* why_not);

class LingerRegistry {
 public:
  // Takes ownership of `folder` (from OpenRegistryFolder).
  LingerRegistry(int folder, std::string display_key);
  ~LingerRegistry();
  LingerRegistry(const LingerRegistry&) = delete;
  LingerRegistry& operator=(const LingerRegistry&) = delete;

  // Tells the viewer lingering on this display, if any, to go, and waits
  // until its process has closed the connection or `timeout_ms` has passed.
  // True when one was told. A socket that is not the user's own, or whose
  // listener runs as another user, is left alone.
  bool DismissLingering(int timeout_ms);

  // Registers this process as the lingering viewer of the display, after
  // dismissing the one before. Returns the listening socket: every
  // connection accepted from the same user means "go". -1 on failure.
  int Register(int dismiss_timeout_ms);

  // Removes the registration if it is still this process's own.
  void Unregister();

  // True when the peer of a connected socket runs as this user.
  static bool PeerIsSameUser(int socket_fd);

  const std::string& name() const { return name_; }

 private:
  int LockFolder() const;
  bool SocketPath(std::string& path) const;

  int folder_;
  std::string name_;
  ino_t registered_inode_ = 0;
  bool registered_ = false;
};

}  // namespace urok::view
