#include "platform/shots.h"

#include <cstdio>
#include <filesystem>

namespace urok {

std::string ShotWriter::NextPath(std::string_view kind, std::string_view extension) {
  if (dir_.empty()) return {};
  if (!made_dir_) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    made_dir_ = true;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%03d", next_++);
  std::string path = dir_;
  path += '/';
  path += number;
  path += '-';
  path += kind;
  path += '.';
  path += extension;
  return path;
}

}  // namespace urok
