// Lines of a file read through a fixed buffer: memory stays the same whatever
// the size of the file, and a "line" without end (a run of NUL bytes, a file
// that is not text) is passed over, not gathered.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "report/journal.h"

namespace urok::report {

class LineReader {
 public:
  enum Result { kLine, kTooLong, kEnd, kError };

  static constexpr std::size_t kChunk = 256 * 1024;  // bytes asked of each read

  // Reads from `fd`, which stays open and owned by the caller.
  explicit LineReader(int fd, std::size_t max_line = kMaxLineBytes, std::size_t chunk = kChunk);

  // The next line with its line end (LF, CRLF or a lone CR; none at the end
  // of the file), valid until the next call. kTooLong for a line of more
  // than `max_line` bytes before its line end (skipped to its end), kEnd at the end of the file, kError when
  // reading fails (errno tells why).
  Result Next(std::string_view& line);

 private:
  bool Fill();  // reads more behind end_; false at the end of the file or on an error

  int fd_;
  std::size_t max_line_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the current line's first byte
  std::size_t end_ = 0;    // bytes read
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace urok::report
