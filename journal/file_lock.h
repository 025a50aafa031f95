// Takes a journal file's lock, waiting for it at most a while.
#pragma once

#include <chrono>
#include <string>

namespace urok::journal {

// Takes the exclusive lock on the whole file `fd`, waiting at most `wait`;
// false with the reason in `error` when it cannot.
bool LockFile(int fd, std::chrono::milliseconds wait, std::string& error);

}  // namespace urok::journal
