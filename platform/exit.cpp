#include "platform/exit.h"

#include <cstdio>
#include <exception>

namespace urok {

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
