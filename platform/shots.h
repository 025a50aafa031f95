// Numbered shots of what the screens show, for tests and for teachers who want
// a record: NNN-text.txt and NNN-graphics.png in one folder, numbered in the
// order they were taken across both services.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace urok {

// Saves a picture of a screen (a text screen, a graphics frame) as a shot
// file at `path`; false when it cannot be written.
template <typename Picture>
using ShotSaver = std::function<bool(const Picture& picture, const std::string& path)>;

class ShotWriter {
 public:
  explicit ShotWriter(std::string dir) : dir_(std::move(dir)) {}
  bool enabled() const { return !dir_.empty(); }
  // The path for the next shot, e.g. DIR/007-text.txt. Creates the folder on
  // first use. Empty when shots are off.
  std::string NextPath(std::string_view kind, std::string_view extension);

  // Notes that the shot at `path` could not be saved. Nothing is said while
  // the screens are up; the run reports it once at its end.
  void NoteFailure(const std::string& path);
  int failures() const { return failures_; }
  // One line for standard error about the lost shots; empty when none was lost.
  std::string FailureMessage() const;

 private:
  std::string dir_;
  int next_ = 1;
  bool made_dir_ = false;
  int failures_ = 0;
  std::string first_failed_;
};

// What a run ends with once its shots are accounted for: when a shot was lost,
// writes FailureMessage() to standard error and turns a normal end (0) into
// kExitOutputFailed; any other code stays.
int ReportLostShots(const ShotWriter& shots, int code);

}  // namespace urok
