// Reading the screens a program printed in headless mode (25 lines a screen).
#pragma once

#include <string>

namespace urok::testing {

// Line `row` (1-based) of a printed screen.
inline std::string ScreenRow(const std::string& out, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = out.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return {};
  return out.substr(start, out.find('\n', start) - start);
}

}  // namespace urok::testing
