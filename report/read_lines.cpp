#include "report/read_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace urok::report {
LineReader::LineReader(int fd, std::size_t max_line, std::size_t chunk)
    : fd_(fd), max_line_(max_line), buffer_(max_line + (chunk < 2 ? 2 : chunk)) {}

bool LineReader::Fill() {
  if (eof_ || error_) return false;
  while (true) {
#ifdef _WIN32
    // The Windows C runtime counts in unsigned int; the buffer is far smaller.
    const int n = read(fd_, buffer_.data() + end_, static_cast<unsigned>(buffer_.size() - end_));
#else
    const ssize_t n = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
#endif
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    error_ = true;
    return false;
  }
}

LineReader::Result LineReader::Next(std::string_view& line) {
  std::size_t scan = begin_;
  bool too_long = false;
  while (true) {
    const char* data = buffer_.data();
    std::size_t i = scan;
    while (i < end_ && data[i] != '\n' && data[i] != '\r') ++i;
    if (i < end_ && (data[i] == '\n' || i + 1 < end_ || eof_)) {
      std::size_t stop = i + 1;
      if (data[i] == '\r' && stop < end_ && data[stop] == '\n') ++stop;
      const std::size_t start = begin_;
      begin_ = stop;
      if (too_long || i - start > max_line_) return kTooLong;
      line = std::string_view(data + start, stop - start);
      return kLine;
    }
    // No whole line end yet (or a CR whose next byte is not read yet).
    scan = i;
    if (!too_long && scan - begin_ > max_line_) too_long = true;
    if (too_long) {
      // Drop what was seen of the long line, keeping only a trailing CR.
      const std::size_t keep = i < end_ ? end_ - i : 0;
      std::memmove(buffer_.data(), buffer_.data() + end_ - keep, keep);
      begin_ = 0;
      end_ = keep;
      scan = 0;
    } else if (begin_ > 0 && end_ == buffer_.size()) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      scan -= begin_;
      end_ -= begin_;
      begin_ = 0;
    }
    if (!Fill()) {
      if (error_) return kError;
      // The end of the file: a CR at the very end is now known to stand
      // alone; anything else left is the last line, without line end.
      if (scan < end_) continue;
      if (too_long || end_ - begin_ > max_line_) {
        begin_ = end_;
        return kTooLong;
      }
      if (begin_ == end_) return kEnd;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      return kLine;
    }
  }
}

}  // namespace urok::report
