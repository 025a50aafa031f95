#include "journal/journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "journal/journal_file.h"

namespace urok::journal {
namespace {

// Creates each missing folder of `dir` with mode 0700: the spool holds
// pupils' results and is nobody else's business.
bool MakeFolders(const std::string& dir, std::string& error) {
  for (std::size_t slash = 1; slash <= dir.size(); ++slash) {
    if (slash != dir.size() && dir[slash] != '/') continue;
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = ErrorText(errno);
      return false;
    }
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The spool's lines, each ended by a line end (a last line cut short by a
// crash is ended here so that it stays one line of its own).
std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(data.substr(start) + std::string(kLineEnd));
      break;
    }
    lines.push_back(data.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

bool ReadAll(int fd, std::string& data) {
  char chunk[8192];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    data.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

bool LockSpool(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Two programs of this machine rarely overlap, and never for long.
  for (int tries = 0; tries < 500; ++tries) {
    if (::fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    ::usleep(10000);
  }
  return false;
}

}  // namespace

Journal::Journal(std::string path, std::string spool_path, std::chrono::milliseconds lock_wait)
    : path_(std::move(path)), spool_path_(std::move(spool_path)), lock_wait_(lock_wait) {}

bool Journal::MoveSpoolAndAppend(const std::string& line, std::string& error) {
  // The spool stays locked from reading it until it is emptied, so a record
  // another program of this machine spools meanwhile is never emptied away.
  int spool_fd = -1;
  std::vector<std::string> lines;
  if (!spool_path_.empty()) {
    spool_fd = ::open(spool_path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    std::string data;
    if (spool_fd >= 0 && LockSpool(spool_fd) && ReadAll(spool_fd, data)) {
      lines = SplitLines(data);
    } else if (spool_fd >= 0) {
      ::close(spool_fd);
      spool_fd = -1;
    }
  }
  const std::size_t spooled = lines.size();
  lines.push_back(line);
  const std::string first_lines = std::string(kBom) + std::string(kHeader) + std::string(kLineEnd);
  const AppendResult result = AppendLines(path_, lines, AppendOptions{.first_lines = first_lines, .create = true, .follow_symlinks = true, .mode = 0666, .lock_wait = lock_wait_});
  if (spool_fd >= 0) {
    // Emptied only after the journal's fsync: a crash in between leaves the
    // records in both places, and they are written twice rather than lost.
    if (result.ok && spooled > 0 && (::ftruncate(spool_fd, 0) != 0 || ::fsync(spool_fd) != 0) &&
        spool_clear_error_.empty()) {
      spool_clear_error_ = ErrorText(errno);
    }
    ::close(spool_fd);
  }
  if (!result.ok) error = result.error;
  return result.ok;
}

bool Journal::Spool(const std::string& line, std::string& error) {
  if (spool_path_.empty()) {
    error = "there is no home folder for it";
    return false;
  }
  if (!MakeFolders(FolderOf(spool_path_), error)) return false;
  const std::string lines[] = {line};
  const AppendResult result = AppendLines(
      spool_path_, lines, AppendOptions{.first_lines = {}, .create = true, .follow_symlinks = false, .mode = 0600});
  if (!result.ok) error = result.error;
  return result.ok;
}

void Journal::Write(const Record& record) {
  const std::string line = FormatLine(record);
  std::string error;
  if (MoveSpoolAndAppend(line, error)) return;
  if (journal_error_.empty()) journal_error_ = error;
  std::string spool_error;
  if (Spool(line, spool_error)) {
    ++spooled_;
    return;
  }
  if (spool_error_.empty()) spool_error_ = spool_error;
  lost_lines_ += line;
}

std::string Journal::Report() const {
  std::string out;
  if (!journal_error_.empty()) {
    out += "urok: the results journal " + path_ + " could not be written (" + journal_error_ + ")";
    if (spooled_ == 1) {
      out += "; the result is kept in " + spool_path_ + " and goes into the journal with the next result that reaches it";
    } else if (spooled_ > 1) {
      out += "; " + std::to_string(spooled_) + " results are kept in " + spool_path_ +
             " and go into the journal with the next result that reaches it";
    }
    out += "\n";
  }
  if (!lost_lines_.empty()) {
    out += "urok: the spool " + (spool_path_.empty() ? std::string("file") : spool_path_) +
           " could not be written either (" + spool_error_ + "); copy these results by hand:\n" + lost_lines_;
  }
  if (!spool_clear_error_.empty()) {
    out += "urok: the spooled results reached the journal, but the spool " + spool_path_ +
           " could not be emptied (" + spool_clear_error_ + "); they will be added again\n";
  }
  return out;
}

std::string DefaultSpoolPath() {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    std::string home_dir = home && home[0] == '/' ? home : "";
    if (home_dir.empty()) {
      if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home_dir = pw->pw_dir;
    }
    if (home_dir.empty()) return {};
    base = home_dir + "/.local/state";
  }
  return base + "/urok/results-spool.csv";
}

std::unique_ptr<Journal> OpenJournal(const std::string& results_path) {
  if (results_path.empty()) return nullptr;
  return std::make_unique<Journal>(results_path, DefaultSpoolPath());
}

}  // namespace urok::journal
