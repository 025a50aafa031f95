/*
 * Keeps unsent attempts as JSON lines in a private file and hands them back by sitting URL. Keep
 * turns each attempt into a line with SpoolLine and adds them all in one locked append; Take reads
 * the whole file under a lock, parses it line by line with ParseSpoolLine, removes the lines whose
 * URL matches and writes the others back. Because Take removes what it returns, a caller that
 * still cannot send an attempt has to pass it to Keep again.
 */
#include "journal/lab_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "journal/journal_file.h"
#include "journal/system.h"

namespace urok::journal {
namespace {

using nlohmann::json;

// "/home/u/s.jsonl" gives "/home/u", "/s.jsonl" gives "/" and a bare "s.jsonl" gives ".", so the
// result is never empty.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// pread leaves the descriptor's own position alone, so what Take writes after ftruncate starts at
// byte 0 and not behind a gap. On false, `data` may hold part of the file.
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

std::string Text(const json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string SpoolLine(const SpooledAttempt& a) {
  json answers = json::array();
  for (const SpooledAnswer& answer : a.answers)
    answers.push_back({{"question", answer.question}, {"word", answer.word}});
  const json line = {{"url", a.url},         {"program", a.program}, {"school_year", a.school_year},
                     {"surname", a.surname}, {"host", a.host},       {"attempt", a.attempt},
                     {"key", a.key},         {"request", a.request}, {"request_key", a.request_key},
                     {"answers", answers}};
  // dump escapes line feeds inside strings, so an attempt stays on one line, as Take's splitting
  // needs. Bytes that are not UTF-8 become the replacement character; the default handler would
  // throw.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// `a` counts only when true is returned: a failure after the reset leaves it partly filled.
// Missing text fields read as empty, but a url string, an answers array (it may be empty) and a
// non-empty program are required.
bool ParseSpoolLine(const std::string& text, SpooledAttempt& a) {
  const json line = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!line.is_object() || !line.contains("url") || !line["url"].is_string()) return false;
  a = SpooledAttempt{};
  a.url = Text(line, "url");
  a.program = Text(line, "program");
  a.school_year = Text(line, "school_year");
  a.surname = Text(line, "surname");
  a.host = Text(line, "host");
  a.attempt = Text(line, "attempt");
  a.key = Text(line, "key");
  a.request = Text(line, "request");
  a.request_key = Text(line, "request_key");
  const auto answers = line.find("answers");
  if (answers == line.end() || !answers->is_array()) return false;
  for (const json& answer : *answers) {
    if (!answer.is_object() || !answer.contains("question") || !answer["question"].is_number_integer()) return false;
    a.answers.push_back({.question = answer["question"].get<int>(), .word = Text(answer, "word")});
  }
  return !a.program.empty();
}

std::string LabSpoolPath(const SpoolPlace& place) {
  if (place.path.empty()) return {};
  return FolderOf(place.path) + "/lab-spool.jsonl";
}

LabSpool::LabSpool(std::string path, std::string root) : path_(std::move(path)), root_(std::move(root)) {}

std::vector<SpooledAttempt> LabSpool::Take(const std::string& url, std::string& error) {
  std::vector<SpooledAttempt> taken;
  if (path_.empty()) return taken;
  const int fd = OpenPrivate(path_, error);
  if (fd < 0) {
    // A missing file means nothing was kept, so the caller sees no attempts and no error.
    if (errno == ENOENT) error.clear();
    return taken;
  }
  // Lines another user could have written must never be sent as this pupil's.
  if (!MakePrivateFolders(root_, FolderOf(path_), error, /*create=*/false)) {
    ::close(fd);
    return taken;
  }
  std::string data;
  if (!system::LockSpool(fd) || !ReadAll(fd, data)) {
    error = "it could not be read (" + ErrorText(errno) + ")";
    ::close(fd);
    return taken;
  }
  // The lines of other sittings stay, and so does anything not understood.
  std::string rest;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    // For "A\nB" the starts are 0, 2 and 4: a last line without a line feed is still read, and the
    // loop then ends past the size of 3.
    start = end + 1;
    if (line.empty()) continue;
    SpooledAttempt attempt;
    if (ParseSpoolLine(line, attempt) && attempt.url == url) {
      taken.push_back(std::move(attempt));
    } else {
      rest += line + "\n";
    }
  }
  if (!taken.empty()) {
    // Rewritten in place under the lock: the lines taken are this run's now,
    // and go back in at its end if they still cannot be sent.
    std::string write_error;
    if (::ftruncate(fd, 0) != 0) {
      error = "it could not be emptied (" + ErrorText(errno) + ")";
      // The lines are still in the file, so returning them too would get them sent twice.
      taken.clear();  // left in the spool: sent by a later run
    } else if ((!rest.empty() && !WriteLine(fd, rest, write_error)) || ::fsync(fd) != 0) {
      // `taken` is still returned here, since its lines have left the file: a set `error` does not
      // mean an empty result.
      error = "the lines of other sittings could not be written back (" +
              (write_error.empty() ? ErrorText(errno) : write_error) + ")";
    }
  }
  ::close(fd);
  return taken;
}

bool LabSpool::Keep(std::span<const SpooledAttempt> attempts, std::string& error) {
  // Comes before the path check, so that having nothing to keep succeeds even without a home
  // folder.
  if (attempts.empty()) return true;
  if (path_.empty()) {
    error = "there is no home folder for it";
    return false;
  }
  if (!MakePrivateFolders(root_, FolderOf(path_), error)) return false;
  std::vector<std::string> lines;
  for (const SpooledAttempt& attempt : attempts) lines.push_back(SpoolLine(attempt));
  const AppendResult result = AppendLines(path_, lines, AppendOptions{.first_lines = {}, .kind = FileKind::kPrivate});
  if (!result.ok) error = result.error;
  return result.ok;
}

}  // namespace urok::journal
