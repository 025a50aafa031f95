/*
 * Finds helper files by resolving the running executable through /proc/self/exe and testing
 * candidate paths relative to its folder, in the order given.
 */
#include "platform/program_files.h"

#include <system_error>

namespace urok {

std::filesystem::path ProgramDir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return {};
  return exe.parent_path();
}

std::filesystem::path FindProgramFile(std::initializer_list<std::string_view> candidates) {
  const std::filesystem::path dir = ProgramDir();
  std::filesystem::path first;
  for (const std::string_view candidate : candidates) {
    std::filesystem::path path = (dir / candidate).lexically_normal();
    // With an error code, a path that cannot be examined counts as absent and the search goes on,
    // where the other overload would throw.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    if (first.empty()) first = std::move(path);
  }
  return first;
}

}  // namespace urok
