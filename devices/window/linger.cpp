#include "devices/window/linger.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <dirent.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace urok::view {
namespace {

constexpr std::size_t kMaxKeyLength = 64;

std::string Safe(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-';
    out += keep ? c : '_';
    if (out.size() >= kMaxKeyLength) break;
  }
  return out;
}

// A folder is safe when it is a real folder (no link), owned by this user and
// closed to group and others.
bool SafeFolder(int fd, uid_t uid, std::string* why_not, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (why_not) *why_not = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0) {
    if (why_not) *why_not = path + ": not a private folder of this user";
    return false;
  }
  return true;
}

int OpenFolder(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The private folders this user made under `parent` when parent/urok-<uid>
// was taken: parent/urok-<uid>-XXXXXX. Each is opened without following a
// link and kept only if it passes SafeFolder, so a name someone else planted
// is never used. The one chosen is the first by name among those that hold a
// registration (a lingering viewer's socket), else the first by name, so that
// every run finds the same one. Returns its descriptor and name, or -1.
int FindPrivateFolder(const std::string& parent, const std::string& prefix, uid_t uid, std::string* chosen) {
  DIR* dir = ::opendir(parent.c_str());
  if (dir == nullptr) return -1;
  int best = -1;
  std::string best_name;
  bool best_registered = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (!SafeFolder(fd, uid, nullptr, name)) {
      ::close(fd);
      continue;
    }
    bool registered = false;
    if (const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); listing >= 0) {
      if (DIR* inside = ::fdopendir(listing)) {
        while (const dirent* e = ::readdir(inside)) {
          if (std::strncmp(e->d_name, "urok-view-", 10) == 0) registered = true;
        }
        ::closedir(inside);
      } else {
        ::close(listing);
      }
    }
    const bool better = best < 0 || (registered && !best_registered) ||
                        (registered == best_registered && name < best_name);
    if (better) {
      if (best >= 0) ::close(best);
      best = fd;
      best_name = name;
      best_registered = registered;
    } else {
      ::close(fd);
    }
  }
  ::closedir(dir);
  if (best >= 0 && chosen) *chosen = best_name;
  return best;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string DisplayKey(std::string_view video_driver, const char* x_display, const char* wayland_display) {
  std::string display;
  if (video_driver == "x11") {
    display = x_display != nullptr ? x_display : "";
    // host:N.S and host:N are the same display.
    const auto colon = display.rfind(':');
    if (colon != std::string::npos) {
      const auto dot = display.find('.', colon);
      if (dot != std::string::npos) display.erase(dot);
    }
  } else if (video_driver == "wayland") {
    display = wayland_display != nullptr && *wayland_display != '\0' ? wayland_display : "wayland-0";
  }
  return Safe(std::string(video_driver) + "-" + display);
}

int OpenRegistryFolder(const char* runtime_dir, const std::string& fallback_parent, std::string* why_not) {
  const uid_t uid = ::geteuid();
  if (runtime_dir != nullptr && runtime_dir[0] == '/') {
    const int fd = OpenFolder(runtime_dir);
    if (fd >= 0 && SafeFolder(fd, uid, why_not, runtime_dir)) return fd;
    if (fd >= 0) ::close(fd);
  }
  const std::string prefix = "urok-" + std::to_string(uid);
  const std::string path = fallback_parent + "/" + prefix;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why_not) *why_not = path + ": " + std::strerror(errno);
    return -1;
  }
  const int fd = OpenFolder(path);
  if (fd >= 0 && SafeFolder(fd, uid, why_not, path)) return fd;
  if (fd < 0 && why_not) *why_not = path + ": " + std::strerror(errno);
  if (fd >= 0) ::close(fd);
  // The name is taken by something that is not this user's private folder
  // (another user made it first, or it was opened up or replaced by a link).
  // It is left alone; a private folder of a random name takes its place, made
  // once and found again by every later run.
  const std::string private_prefix = prefix + "-";
  if (const int found = FindPrivateFolder(fallback_parent, private_prefix, uid, nullptr); found >= 0) return found;
  std::string made = fallback_parent + "/" + private_prefix + "XXXXXX";
  if (::mkdtemp(made.data()) == nullptr) {
    if (why_not) *why_not = made + ": " + std::strerror(errno);
    return -1;
  }
  // Another run may have made one at the same moment: all agree on the one
  // FindPrivateFolder picks, and an unused one of our own is removed.
  std::string chosen;
  const int found = FindPrivateFolder(fallback_parent, private_prefix, uid, &chosen);
  if (found >= 0 && fallback_parent + "/" + chosen != made) ::rmdir(made.c_str());
  if (found < 0 && why_not) *why_not = made + ": not a private folder of this user";
  return found;
}

LingerRegistry::LingerRegistry(int folder, std::string display_key)
    : folder_(folder), name_("urok-view-" + std::move(display_key)) {}

LingerRegistry::~LingerRegistry() {
  if (folder_ >= 0) ::close(folder_);
}

bool LingerRegistry::SocketPath(std::string& path) const {
  // The folder is reached through its open descriptor, never through its
  // name again, so it cannot be swapped after it was checked.
  path = "/proc/self/fd/" + std::to_string(folder_) + "/" + name_;
  return path.size() < sizeof(sockaddr_un{}.sun_path);
}

int LingerRegistry::LockFolder() const {
  const std::string lock = name_ + ".lock";
  const int fd = ::openat(folder_, lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

bool LingerRegistry::PeerIsSameUser(int socket_fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == ::geteuid();
}

bool LingerRegistry::DismissLingering(int timeout_ms) {
  if (folder_ < 0) return false;
  struct stat st {};
  if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (registered_ && st.st_ino == registered_inode_) return false;  // that is us
  std::string path;
  if (!SocketPath(path)) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int connected;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  // No listener (a viewer that ended without removing its name) or one that
  // is not ours: nothing to dismiss.
  if (connected != 0 || !PeerIsSameUser(fd)) {
    ::close(fd);
    return false;
  }
  // The lingering viewer ends when it accepts; its end closes the connection.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // its end (or an error: it is gone either way)
  }
  ::close(fd);
  return true;
}

int LingerRegistry::Register(int dismiss_timeout_ms) {
  if (folder_ < 0) return -1;
  std::string path;
  if (!SocketPath(path)) return -1;
  // One registration at a time, so that two viewers starting to linger at
  // once cannot both believe they hold the name.
  const int lock = LockFolder();
  if (lock < 0) return -1;
  DismissLingering(dismiss_timeout_ms);
  ::unlinkat(folder_, name_.c_str(), 0);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 || ::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  } else {
    registered_inode_ = st.st_ino;
    registered_ = true;
  }
  ::close(lock);
  return fd;
}

void LingerRegistry::Unregister() {
  if (!registered_ || folder_ < 0) return;
  const int lock = LockFolder();
  struct stat st {};
  if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == registered_inode_) {
    ::unlinkat(folder_, name_.c_str(), 0);
  }
  registered_ = false;
  if (lock >= 0) ::close(lock);
}

}  // namespace urok::view
