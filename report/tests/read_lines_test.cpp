// Reading a journal a line at a time through a fixed buffer: the same lines
// as splitting the whole text, wherever the buffer's edges fall, and lines
// over the limit skipped without being gathered.
#include "report/read_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace urok::report {
namespace {

// A file holding `text`, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/urok-lines-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr const char* kTooLong = "<too long>";

std::vector<std::string> Expected(const std::string& text, std::size_t max_line) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line, int) {
    const std::size_t content = line.find_first_of("\r\n") == std::string_view::npos
                                    ? line.size()
                                    : line.find_first_of("\r\n");
    lines.push_back(content > max_line ? kTooLong : std::string(line));
  });
  return lines;
}

std::vector<std::string> Read(const std::string& path, std::size_t max_line, std::size_t chunk) {
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  LineReader reader(fd, max_line, chunk);
  std::vector<std::string> lines;
  for (int guard = 0; guard < 1000000; ++guard) {
    std::string_view line;
    const auto got = reader.Next(line);
    if (got == LineReader::kEnd || got == LineReader::kError) {
      EXPECT_EQ(got, LineReader::kEnd);
      break;
    }
    lines.push_back(got == LineReader::kTooLong ? kTooLong : std::string(line));
  }
  close(fd);
  return lines;
}

TEST(LineReader, SameLinesAsTheWholeTextWhereverTheBufferEnds) {
  const std::string texts[] = {
      "",
      "one line without end",
      "a\r\nb\nc\rd\r\n\r\n\n\re",
      "ends in CR\r",
      "ends in CRLF\r\n",
      "\r\r\n\n\r",
      std::string("nul\0bytes\0\0\r\nnext", 17),
      "short\r\n" + std::string(40, 'x') + "\r\nafter the long one\r\n" + std::string(17, 'y') + "\r",
      std::string(100, '\0') + "\nlast",
  };
  for (const std::string& text : texts) {
    const TempFile file(text);
    for (const std::size_t max_line : {std::size_t{4}, std::size_t{16}, std::size_t{17}, std::size_t{64}}) {
      for (const std::size_t chunk : {std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1024}}) {
        EXPECT_EQ(Read(file.path(), max_line, chunk), Expected(text, max_line))
            << "max_line " << max_line << " chunk " << chunk << " text " << testing::PrintToString(text);
      }
    }
  }
}

// A file of NUL bytes with no line end is one line over the limit: read to
// its end in a buffer of fixed size.
TEST(LineReader, AnEndlessLineIsSkippedWhole) {
  const TempFile file(std::string(3 * 1024 * 1024, '\0') + "\r\ntail");
  EXPECT_EQ(Read(file.path(), 1024, 4096), (std::vector<std::string>{kTooLong, "tail"}));
}

}  // namespace
}  // namespace urok::report
