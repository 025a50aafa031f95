#include "platform/exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/std_streams.h"

namespace urok {

int ReportOutputFailure(int code, int error) {
  if (error != 0) {
    std::fprintf(stderr, "urok: writing to standard output failed: %s\n", std::strerror(error));
  } else {
    std::fputs("urok: writing to standard output failed\n", stderr);
  }
  return code == 0 || code == kExitInputEnded ? kExitOutputFailed : code;
}

int RunProgram(const std::function<void()>& body) {
  HoldStandardStreams();
  int code = 0;
  try {
    body();
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "urok: %s\n", e.what());
    code = 70;
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::clearerr(stdout);
    code = ReportOutputFailure(code, error);
  }
  return code;
}

}  // namespace urok
