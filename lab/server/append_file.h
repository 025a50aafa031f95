// The log's file: appended to and made durable on the disk before a pupil's
// answer is acknowledged. One implementation per operating system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace urok::lab {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens `path` for appending, creating it readable by the owner alone. A
  // last line cut short by a crash (no line end) is cut off first, so that
  // the next line starts on a line of its own. False with `error` set when
  // the file cannot be opened.
  bool Open(const std::string& path, std::string& error);
  // Appends all of `data`; false on a write error.
  bool Append(std::string_view data);
  // Waits until what was appended is on the disk; false on an error.
  bool Sync();
  void Close();
  bool is_open() const;

 private:
  intptr_t handle_ = -1;
};

}  // namespace urok::lab
