#include "journal/journal.h"

#include <cerrno>
#include <vector>

#include "journal/journal_file.h"
#include "journal/system.h"

namespace urok::journal {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FirstLines() { return std::string(kBom) + std::string(kHeader) + std::string(kLineEnd); }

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
  long long offset = 0;
  for (;;) {
    const long long n = system::ReadAt(fd, chunk, sizeof chunk, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    data.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace

Journal::Journal(std::string path, std::string spool_path, std::chrono::milliseconds lock_wait,
                 std::string spool_root)
    : path_(std::move(path)),
      spool_path_(std::move(spool_path)),
      spool_root_(std::move(spool_root)),
      lock_wait_(lock_wait) {}

bool Journal::MoveSpoolAndAppend(const std::string& line, std::string& error) {
  // The spool stays locked from reading it until it is emptied, so a record
  // another program of this machine spools meanwhile is never emptied away.
  // A spool that is not the user's own alone is left unread: lines another
  // user could have written must never reach the journal.
  int spool_fd = -1;
  std::vector<std::string> lines;
  if (!spool_path_.empty()) {
    std::string refused;
    spool_fd = OpenPrivate(spool_path_, refused);
    if (spool_fd < 0 && errno != ENOENT && spool_refused_.empty()) spool_refused_ = refused;
    if (spool_fd >= 0 && !MakePrivateFolders(spool_root_, FolderOf(spool_path_), refused, /*create=*/false)) {
      if (spool_refused_.empty()) spool_refused_ = refused;
      system::Close(spool_fd);
      spool_fd = -1;
    }
    std::string data;
    if (spool_fd >= 0 && system::LockSpool(spool_fd) && ReadAll(spool_fd, data)) {
      lines = SplitLines(data);
    } else if (spool_fd >= 0) {
      system::Close(spool_fd);
      spool_fd = -1;
    }
  }
  const std::size_t spooled = lines.size();
  lines.push_back(line);
  const std::string first_lines = FirstLines();
  const AppendResult result = AppendLines(
      path_, lines, AppendOptions{.first_lines = first_lines, .kind = FileKind::kShared, .lock_wait = lock_wait_});
  if (spool_fd >= 0) {
    // Emptied only after the journal's fsync: a crash in between leaves the
    // records in both places; they carry their ids, so the report reads each
    // once.
    if (result.ok && spooled > 0 && !system::Empty(spool_fd) && spool_clear_error_.empty()) {
      spool_clear_error_ = ErrorText(errno);
    }
    system::Close(spool_fd);
  }
  if (!result.ok) error = result.error;
  return result.ok;
}

bool Journal::Spool(const std::string& line, std::string& error) {
  if (spool_path_.empty()) {
    error = "there is no home folder for it";
    return false;
  }
  if (!MakePrivateFolders(spool_root_, FolderOf(spool_path_), error)) return false;
  const std::string lines[] = {line};
  const AppendResult result =
      AppendLines(spool_path_, lines, AppendOptions{.first_lines = {}, .kind = FileKind::kPrivate});
  if (!result.ok) error = result.error;
  return result.ok;
}

void Journal::Write(const Record& record) {
  std::string line;
  if (record.record_id.empty()) {
    Record with_id = record;
    with_id.record_id = NewRecordId();
    line = FormatLine(with_id);
  } else {
    line = FormatLine(record);
  }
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
  if (!spool_refused_.empty() && lost_lines_.empty()) {
    out += "urok: the spool " + spool_path_ + " is not this account's own (" + spool_refused_ +
           "); its lines were left where they are\n";
  }
  if (!spool_clear_error_.empty()) {
    out += "urok: the spooled results reached the journal, but the spool " + spool_path_ +
           " could not be emptied (" + spool_clear_error_ + "); they will be added again\n";
  }
  return out;
}

std::string DefaultSpoolPath() { return DefaultSpool().path; }

std::unique_ptr<Journal> OpenJournal(const std::string& results_path) {
  if (results_path.empty()) return nullptr;
  SpoolPlace spool = DefaultSpool();
  return std::make_unique<Journal>(results_path, std::move(spool.path), kLockWait, std::move(spool.root));
}

AppendResult InitJournal(const std::string& path) {
  const std::string first_lines = FirstLines();
  return WithLockedFile(
      path, AppendOptions{.first_lines = first_lines, .kind = FileKind::kShared},
      [&](int fd, std::string& error) {
        // The file holds at least the header now (written above when it was
        // empty): anything else in its place is somebody's file, not ours.
        char start[256];
        const long long n = system::ReadAt(fd, start, sizeof start, 0);
        std::string_view text(start, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
        if (!text.starts_with(kHeader.substr(0, kHeader.find(",surname")))) {
          error = "it is not a results journal";
          return false;
        }
        system::OpenUpShared(fd, FolderOf(path));
        return true;
      });
}

}  // namespace urok::journal
