// A fresh folder for a test: made under /tmp with a unique name, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace urok::testing {

class TempDir {
 public:
  // The folder is /tmp/<prefix>_XXXXXX; throws when it cannot be made.
  explicit TempDir(std::string_view prefix = "urok_test") {
    std::string name = "/tmp/" + std::string(prefix) + "_XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + name);
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace urok::testing
