// Appending to a file that many machines write at once (the journal on a
// shared folder, and the local spool): every line is one write() under an
// exclusive fcntl lock on an O_APPEND descriptor, then fsync. Files are only
// ever created or appended to, never rewritten: an append that fails part way
// is cut back to where it began, and the spool is emptied after its lines
// have safely reached the journal.
//
// Links are never followed, and a file is written only when it is a regular
// file whose owner can be trusted (see FileKind).
#pragma once

#include <sys/types.h>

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

enum class FileKind {
  // A file the whole lab appends to. Created so that every account that may
  // create files in its folder may append to it, whatever the umask. In a
  // folder with the sticky bit (where anyone may put a file but only its
  // owner may remove it) it must belong to the user, to root or to the
  // folder's owner, and only they create it: a file another pupil put there
  // could be read or forged by that pupil.
  kShared,
  // A file of the user's own (the spool): created 0600, and written only
  // while it belongs to the user and nobody else may read or write it.
  kPrivate,
};

// What a file must start with when it is created (written under the lock when
// the file is found empty), e.g. the BOM and the header line of a journal.
struct AppendOptions {
  std::string_view first_lines;
  FileKind kind = FileKind::kShared;
  bool create = true;  // create the file when it is missing
  std::chrono::milliseconds lock_wait = kLockWait;
};

// Opens `path`, locks it, and calls `write` with the descriptor while the lock
// is held. `write` returns whether all it wrote was written; `ok` is true when
// opening, locking, `write` and fsync all succeeded. When `write` or fsync
// fails, the file is cut back to its size before the call, so that nothing of
// a failed append stays behind to be appended again.
AppendResult WithLockedFile(const std::string& path, const AppendOptions& options,
                            const std::function<bool(int fd, std::string& error)>& write);

// Writes one whole line with a single write() (a line cut short by a full disk
// is ended by a line end so that it does not run into the next one). Returns
// false and sets `error` when it was not written whole.
bool WriteLine(int fd, std::string_view line, std::string& error);

// Appends `lines` (each ended by its own line end) in order.
AppendResult AppendLines(const std::string& path, std::span<const std::string> lines,
                         const AppendOptions& options);

// Opens a private file of the user's for reading and writing, without
// creating it or following a link; -1 with errno set, or with `error` saying
// why a file that exists is not to be trusted.
int OpenPrivate(const std::string& path, std::string& error);

// Checks that `folder` and every folder between `trusted_root` and it (both
// included) is a real folder, not a link, that belongs to the user and that no
// other user may write to. Missing folders are created 0700 on the way when
// `create` is set. `folder` must lie under `trusted_root`; an empty root
// checks `folder` alone (its missing parents are still created).
bool MakePrivateFolders(const std::string& trusted_root, const std::string& folder, std::string& error,
                        bool create = true);

// The permission bits a shared file in `folder` is given: read for everyone,
// and write for the group and for others as far as they may create files in
// the folder.
mode_t SharedMode(mode_t folder_mode);

// errno as a short phrase: "permission denied", "no space left on device".
std::string ErrorText(int error_number);

}  // namespace urok::journal
