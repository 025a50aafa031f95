// Appending to a file that many machines write at once (the journal on a
// shared folder, and the local spool): every line is one write() under an
// exclusive fcntl lock on an O_APPEND descriptor, then fsync. Files are only
// ever created or appended to, never truncated or rewritten, except the spool
// after its lines have safely reached the journal.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace urok::journal {

// How long a writer waits for the lock before it gives up. A lock can be held
// for ever by a machine that died on a network share; a pupil's test must not
// wait for it.
inline constexpr std::chrono::milliseconds kLockWait{5000};

struct AppendResult {
  bool ok = false;
  std::string error;  // what went wrong, for the teacher: "permission denied"
};

// What a file must start with when it is created (written under the lock when
// the file is found empty), e.g. the BOM and the header line of a journal.
struct AppendOptions {
  std::string_view first_lines;
  bool create = true;            // create the file when it is missing
  bool follow_symlinks = true;   // false for files in a folder the user controls
  unsigned mode = 0666;          // narrowed by the umask
  std::chrono::milliseconds lock_wait = kLockWait;
};

// Opens `path`, locks it, and calls `write` with the descriptor while the lock
// is held. `write` returns whether all it wrote was written; `ok` is true when
// opening, locking, `write` and fsync all succeeded.
AppendResult WithLockedFile(const std::string& path, const AppendOptions& options,
                            const std::function<bool(int fd, std::string& error)>& write);

// Writes one whole line with a single write() (a line cut short by a full disk
// is ended by a line end so that it does not run into the next one). Returns
// false and sets `error` when it was not written whole.
bool WriteLine(int fd, std::string_view line, std::string& error);

// Appends `lines` (each ended by its own line end) in order.
AppendResult AppendLines(const std::string& path, std::span<const std::string> lines,
                         const AppendOptions& options);

// errno as a short phrase: "permission denied", "no space left on device".
std::string ErrorText(int error_number);

}  // namespace urok::journal
