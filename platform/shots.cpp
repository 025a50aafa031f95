/*
 * Hands out numbered paths for shots and counts the saves reported back as failed, so that the end
 * of the run can turn them into one message and an exit code.
 */
#include "platform/shots.h"

#include <cstdio>
#include <filesystem>

#include "platform/exit.h"

namespace urok {

std::string ShotWriter::NextPath(std::string_view kind, std::string_view extension) {
  if (dir_.empty()) return {};
  if (!made_dir_) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // Set even when creation failed, so the folder is tried only once.
    made_dir_ = true;
  }
  char number[16];
  // The number is used up whether or not the save succeeds; after 999 it grows to four digits.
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

void ShotWriter::NoteFailure(const std::string& path) {
  if (failures_++ == 0) first_failed_ = path;
}

std::string ShotWriter::FailureMessage() const {
  if (failures_ == 0) return {};
  std::string message = "urok: " + std::to_string(failures_) + (failures_ == 1 ? " shot" : " shots") +
                        " could not be saved, the first " + first_failed_;
  return message;
}

int ReportLostShots(const ShotWriter& shots, int code) {
  if (shots.failures() == 0) return code;
  std::fprintf(stderr, "%s\n", shots.FailureMessage().c_str());
  return code == 0 ? kExitOutputFailed : code;
}

}  // namespace urok
