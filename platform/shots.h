// Numbered shots of what the screens show, for tests and for teachers who want
// a record: NNN-text.txt and NNN-graphics.png in one folder, numbered in the
// order they were taken across both services.
#pragma once

#include <string>
#include <string_view>

namespace urok {

class ShotWriter {
 public:
  explicit ShotWriter(std::string dir) : dir_(std::move(dir)) {}
  bool enabled() const { return !dir_.empty(); }
  // The path for the next shot, e.g. DIR/007-text.txt. Creates the folder on
  // first use. Empty when shots are off.
  std::string NextPath(std::string_view kind, std::string_view extension);

 private:
  std::string dir_;
  int next_ = 1;
  bool made_dir_ = false;
};

}  // namespace urok
