// The journal's calls on a POSIX system (and in a browser, whose C library
// has the same calls).
#include "journal/system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "journal/journal.h"
#include "journal/journal_file.h"
#include "journal/record.h"

namespace urok::journal {

namespace system {

long long ReadAt(int fd, char* buffer, std::size_t size, long long offset) {
  return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

// A POSIX record lock belongs to the process, so closing any descriptor of this file in the
// process drops it, and a second call from the same process does not block.
bool LockSpool(int fd) {
  // Zero start and length cover the whole file, including bytes appended later.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // 500 tries 10 ms apart give up after about 5 seconds.
  for (int tries = 0; tries < 500; ++tries) {
    if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
    // EACCES and EAGAIN both mean another process holds the lock; other errors would not pass with
    // waiting.
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    ::usleep(10000);
  }
  return false;
}

bool Empty(int fd) { return ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0; }

void Close(int fd) { ::close(fd); }

void OpenUpShared(int fd, const std::string& folder) {
  struct stat st {}, folder_st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::stat(folder.c_str(), &folder_st) == 0) {
    // The mask drops the file type, and OR only adds permissions, never removing one.
    [[maybe_unused]] const int r = ::fchmod(fd, (st.st_mode & 07777) | SharedMode(folder_st.st_mode));
  }
}

// Fails for more than 256 bytes, the most getentropy() gives per call.
bool RandomBytes(unsigned char* bytes, std::size_t size) {
  // The kernel's random source, as getrandom() gives it.
  return ::getentropy(bytes, size) == 0;
}

bool LocalTime(std::time_t when, std::tm& local, long& offset_seconds) {
  if (!localtime_r(&when, &local)) return false;
  // Daylight saving is already included: two hours east gives 7200.
  offset_seconds = local.tm_gmtoff;
  return true;
}

}  // namespace system

std::string HostName() {
  // The last byte is never offered to gethostname(), so a cut name still ends in a zero.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

SpoolPlace DefaultSpool() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative path is ignored, as it would depend on the working directory.
  if (state && state[0] == '/') return {state, std::string(state) + "/urok/results-spool.csv"};
  const char* home = std::getenv("HOME");
  std::string home_dir = home && home[0] == '/' ? home : "";
  if (home_dir.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home_dir = pw->pw_dir;
  }
  if (home_dir.empty()) return {};
  while (home_dir.size() > 1 && home_dir.back() == '/') home_dir.pop_back();
  return {home_dir, home_dir + "/.local/state/urok/results-spool.csv"};
}

}  // namespace urok::journal
