// A web page keeps no journal (it cannot write the lab's shared file), so
// no journal file is ever locked there.
#include <cerrno>

#include "journal/file_lock.h"
#include "journal/journal_file.h"

namespace urok::journal {

bool LockFile(int /*fd*/, std::chrono::milliseconds /*wait*/, std::string& error) {
  error = "cannot lock it: " + ErrorText(ENOLCK);
  return false;
}

}  // namespace urok::journal
