#include "platform/exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace urok {

void WriteOutputLine(std::string_view line) {
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  if (written) return;
  const int error = errno;
  std::fprintf(stderr, "urok: cannot write to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  EndProgram(kExitOutputFailed);
}

int RunProgram(const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok: %s\n", e.what());
    return 70;
  }
}

}  // namespace urok
