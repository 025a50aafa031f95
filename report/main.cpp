// urok-results: reads the teacher's results journals and prints who passed,
// the marks and the hardest questions; writes an HTML page or CSV on request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "platform/command_line.h"
#include "platform/exit.h"
#include "platform/std_streams.h"
#include "report/aggregate.h"
#include "report/csv.h"
#include "report/items.h"
#include "report/help.h"
#include "report/journal.h"
#include "report/output.h"
#include "report/read_lines.h"

namespace {

using namespace urok::report;

// Its exit codes, as its --help lists them: kExitUsage for wrong arguments,
// kExitNoInput for a journal that cannot be opened, kExitCantCreate for an
// HTML file that cannot be written or a journal that cannot be made,
// kExitOutputFailed for a report lost on its way out, kExitSoftware for a
// fault of its own.
using urok::kExitCantCreate;
using urok::kExitOutputFailed;
using urok::kExitNoInput;
using urok::kExitSoftware;
using urok::kExitUsage;

int Usage(const std::string& message);

// Makes the shared journal FILE, or says why not.
int InitJournalFile(const std::string& file) {
  const urok::journal::AppendResult made = urok::journal::InitJournal(file);
  if (!made.ok) {
    std::fprintf(stderr, "urok-results: cannot make the journal %s: %s\n", file.c_str(), made.error.c_str());
    return kExitCantCreate;
  }
  return 0;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "urok-results: %s (see --help)\n", message.c_str());
  return kExitUsage;
}

bool IsDate(const std::string& s) {
  return s.size() == 10 && ParseJournalTime(s + "T00:00:00Z").has_value();
}

std::string SkippedMessage(const std::string& journal, const JournalReader& reader) {
  const std::size_t count = reader.skipped_count();
  std::string m = "urok-results: " + journal + ": skipped " + std::to_string(count) +
                  (count == 1 ? " unreadable line" : " unreadable lines") + " (";
  constexpr std::size_t kShown = 5;
  const auto& skipped = reader.skipped();
  for (std::size_t i = 0; i < skipped.size() && i < kShown; ++i) {
    if (i > 0) m += "; ";
    m += "line " + std::to_string(skipped[i].line) + ": " + skipped[i].reason;
  }
  if (count > kShown) m += "; ...";
  return m + ")\n";
}

// Where a file stands: its device and inode, and its path made absolute and
// normal (symbolic links of the folders resolved), to tell whether two names
// are the same file.
struct Identity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::filesystem::path path;
};

Identity IdentityOf(const std::string& name, bool follow) {
  Identity id;
  struct stat st {};
  if ((follow ? stat(name.c_str(), &st) : lstat(name.c_str(), &st)) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  std::error_code ec;
  id.path = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec).lexically_normal();
  if (ec) id.path = std::filesystem::path(name).lexically_normal();
  return id;
}

bool SameFile(const Identity& a, const Identity& b) {
  if (a.exists && b.exists && a.dev == b.dev && a.ino == b.ino) return true;
  return !a.path.empty() && a.path == b.path;
}

// The first bytes of a file that is not followed through a symbolic link;
// empty when it cannot be read.
std::string FileStart(const std::string& name, std::size_t bytes) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.resize(bytes);
    const ssize_t n = read(fd, text.data(), bytes);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  close(fd);
  return text;
}

bool LooksLikeJournal(const std::string& name) {
  std::string lower = std::filesystem::path(name).filename().string();
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.ends_with(".csv")) return true;
  std::string start = FileStart(name, 4096);
  if (start.starts_with(kUtf8Bom)) start.erase(0, kUtf8Bom.size());
  return start.starts_with("time,host,program,");
}

// Whether the page may be written to `html`: never over a journal of this
// run or a file that looks like a journal, and over another existing file
// only when it is an earlier report or `force` is given. Returns the exit code
// to end with, 0 when it may.
int CheckOutput(const std::string& html, const std::vector<std::string>& journals, bool force) {
  const Identity out = IdentityOf(html, true);
  const Identity out_link = IdentityOf(html, false);
  for (const std::string& j : journals) {
    if (j == "-") continue;
    const Identity in = IdentityOf(j, true);
    if (SameFile(out, in) || SameFile(out_link, in)) {
      return Usage("--html " + html + " is the journal " + j + ": give the page a name of its own");
    }
  }
  if (LooksLikeJournal(html)) {
    return Usage("--html " + html + " looks like a journal (CSV): give the page a name ending in .html");
  }
  if (out_link.exists && !force && FileStart(html, 4096).find(kHtmlGenerator) == std::string::npos) {
    return Usage("--html " + html + " exists and is no earlier report: choose another name or add --force");
  }
  return 0;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the page to a new file in the same folder, then renames it over
// `path`: a failed write leaves the earlier page (or nothing) in place, and a
// symbolic link planted under the name is replaced, not followed.
bool WriteFileAtomically(const std::string& path, std::string_view data) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string temp = (folder / name).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The permissions an ordinary new file would get: 0666 less the umask.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

// A set of 128-bit record ids, open addressing: 16 bytes a record, no
// allocation per id.
class RecordIdSet {
 public:
  // Adds the id; false when it was there already.
  bool Insert(std::string_view hex) {
    Key key{};
    for (std::size_t i = 0; i < 32; ++i) {
      const char c = hex[i];
      const std::uint64_t v = static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      (i < 16 ? key.hi : key.lo) = ((i < 16 ? key.hi : key.lo) << 4) | v;
    }
    if (key.hi == 0 && key.lo == 0) key.lo = 1;  // 0 marks a free slot; an all-zero id is merged with ...01
    if ((size_ + 1) * 10 > slots_.size() * 7) Grow();
    if (!Place(slots_, key)) return false;
    ++size_;
    return true;
  }

 private:
  struct Key {
    std::uint64_t hi = 0, lo = 0;
  };
  static bool Place(std::vector<Key>& slots, const Key& key) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = static_cast<std::size_t>((key.lo ^ (key.hi * 0x9E3779B97F4A7C15ull)) & mask);
    while (slots[i].hi != 0 || slots[i].lo != 0) {
      if (slots[i].hi == key.hi && slots[i].lo == key.lo) return false;
      i = (i + 1) & mask;
    }
    slots[i] = key;
    return true;
  }
  void Grow() {
    std::vector<Key> bigger(slots_.empty() ? 1024 : slots_.size() * 2);
    for (const Key& k : slots_) {
      if (k.hi != 0 || k.lo != 0) Place(bigger, k);
    }
    slots_.swap(bigger);
  }
  std::vector<Key> slots_;
  std::size_t size_ = 0;
};

int Run(int argc, char** argv) {
  // A closed standard output must not be taken by a journal or the page.
  urok::HoldStandardStreams();
  Filter filter;
  std::string html_path;
  bool csv = false;
  bool items = false;
  bool force = false;
  std::vector<std::string> journals;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
      journals.push_back(arg);
      continue;
    }
    if (arg == "--") { options = false; continue; }
    if (arg == "--help" || arg == "-h") return urok::PrintHelp(*urok::FindProgram("urok-results"), kHelp);
    if (arg == "--version") return urok::PrintVersion("urok-results");
    if (arg == "--csv") { csv = true; continue; }
    if (arg == "--items") { items = true; continue; }
    if (arg == "--force") { force = true; continue; }
    if (arg == "--init" || arg.starts_with("--init=")) {
      // Only the journal to make: nothing else goes with it.
      const bool joined = arg.starts_with("--init=");
      if (!joined && i + 1 >= argc) return Usage("--init needs a file name");
      const std::string file = joined ? arg.substr(7) : argv[++i];
      if (file.empty()) return Usage("--init needs a file name");
      if (i + 1 != argc || argc != (joined ? 2 : 3)) return Usage("--init takes one file name and nothing else");
      return InitJournalFile(file);
    }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    if (name != "--program" && name != "--since" && name != "--surname" && name != "--html") {
      return Usage("unknown option " + name);
    }
    if (!has_value) {
      if (i + 1 >= argc) return Usage(name + " needs a value");
      value = argv[++i];
    }
    if (name == "--program") filter.program = value;
    if (name == "--since") {
      if (!IsDate(value)) return Usage("--since needs a date as YYYY-MM-DD, not '" + value + "'");
      filter.since = value;
    }
    if (name == "--surname") filter.surname = value;
    if (name == "--html") {
      if (value.empty()) return Usage("--html needs a file name");
      html_path = value;
    }
  }
  if (journals.empty()) return Usage("no journal given");
  if (!html_path.empty()) {
    if (const int code = CheckOutput(html_path, journals, force)) return code;
  }

  ReportSource source;
  source.filter = filter;
  source.journals = journals;
  ReportBuilder builder(filter);
  // The item analysis only when an output shows it.
  const bool analyse = items || !html_path.empty();
  ItemAnalyser analyser(filter);
  RecordIdSet ids;
  std::size_t order = 0;
  std::size_t duplicates = 0;
  for (const std::string& path : journals) {
    const bool standard_input = path == "-";
    const int fd = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      std::fprintf(stderr, "urok-results: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
      return kExitNoInput;
    }
    if (!standard_input) {
      struct stat st {};
      const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
      if (error != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (error != 0) {
          std::fprintf(stderr, "urok-results: cannot open %s: %s\n", path.c_str(), std::strerror(error));
        } else {
          std::fprintf(stderr,
                       "urok-results: %s is not a regular file; to read a pipe, give - and send it to "
                       "standard input (... | urok-results -)\n",
                       path.c_str());
        }
        return kExitNoInput;
      }
      // Opened without blocking (a FIFO must not hang the open); read normally.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    JournalReader reader(path);
    LineReader lines(fd);
    int number = 0;
    bool read_ok = true;
    while (true) {
      std::string_view line;
      const LineReader::Result got = lines.Next(line);
      if (got == LineReader::kEnd) break;
      if (got == LineReader::kError) {
        read_ok = false;
        break;
      }
      ++number;
      if (got == LineReader::kTooLong) {
        reader.TooLong(number);
        continue;
      }
      JournalRecord* r = reader.Line(line, number);
      if (r == nullptr) continue;
      // The same record twice (a spool sent on twice, a journal and its
      // copy): the first is kept.
      if (!r->record_id.empty() && !ids.Insert(r->record_id)) {
        ++duplicates;
        continue;
      }
      r->order = order++;
      builder.Add(*r);
      if (analyse) analyser.Add(*r);
    }
    const int error = errno;
    if (!standard_input) close(fd);
    if (!read_ok) {
      std::fprintf(stderr, "urok-results: cannot read %s: %s\n", path.c_str(), std::strerror(error));
      return kExitNoInput;
    }
    if (reader.skipped_count() > 0) {
      std::fputs(SkippedMessage(path, reader).c_str(), stderr);
      source.skipped_lines += reader.skipped_count();
    }
  }
  if (duplicates > 0) {
    std::fprintf(stderr, "urok-results: left out %zu %s (the same record id read again)\n", duplicates,
                 duplicates == 1 ? "duplicate record" : "duplicate records");
  }

  const Report report = builder.Finish();
  const std::vector<ProgramItems> analysis = analyse ? analyser.Finish() : std::vector<ProgramItems>{};
  if (!html_path.empty()) {
    const std::string page = HtmlReport(report, source, analysis);
    if (!WriteFileAtomically(html_path, page)) {
      std::fprintf(stderr, "urok-results: cannot write %s: %s\n", html_path.c_str(), std::strerror(errno));
      return kExitCantCreate;
    }
  }
  const std::string text = items ? (csv ? ItemsCsv(analysis) : ItemsText(analysis, source))
                                 : (csv ? PupilsCsv(report) : TextReport(report, source));
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  int error = errno;
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (error == 0) error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (error == 0) error = errno;
  if (!written || !flushed || !closed) {
    std::fprintf(stderr, "urok-results: cannot write the report to standard output: %s\n",
                 error ? std::strerror(error) : "write error");
    return kExitOutputFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok-results: %s\n", e.what());
    return kExitSoftware;
  }
}
