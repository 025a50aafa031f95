// A plain RFC 4180 reader for the tests: it reads journals back the way a
// spreadsheet would, to check what the writer wrote.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/temp.h"

namespace urok::journal::testing {

using Row = std::vector<std::string>;

// Splits a whole file into rows. Quoted fields may hold commas, quotes
// (doubled) and line ends.
inline std::vector<Row> ParseCsv(std::string_view data) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false, in_row = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    in_row = true;
    if (quoted) {
      if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      in_row = false;
    } else {
      field += c;
    }
  }
  if (in_row) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string data;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) data.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return data;
}

inline void WriteWholeFile(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n <= 0) break;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

using urok::testing::TempDir;

}  // namespace urok::journal::testing
