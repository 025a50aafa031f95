// A fresh folder for a test: made under /tmp with a unique name, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace urok::testing {

class TempDir {
 public:
  // The folder is /tmp/<prefix>_XXXXXX (on Windows, in the user's temporary
  // folder); throws when it cannot be made.
  explicit TempDir(std::string_view prefix = "urok_test") {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string name = (std::filesystem::temp_directory_path() / std::string(prefix)).generic_string() + "_";
      for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) path_ = name;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder for " + std::string(prefix));
#else
    std::string name = "/tmp/" + std::string(prefix) + "_XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + name);
    path_ = name;
#endif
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
