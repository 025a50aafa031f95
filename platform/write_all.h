// Writing a whole buffer to a file descriptor.
#pragma once

#include <string_view>

namespace urok {

// Writes all of `data` to `fd`, going on after interruptions and partial
// writes, and waiting while a non-blocking descriptor takes no more. Returns 0,
// or the errno of the write that failed (EIO when there is none).
int WriteAll(int fd, std::string_view data);

}  // namespace urok
