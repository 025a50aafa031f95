// Thirty machines finishing at the same moment: 30 processes append 100
// records each to one journal. Every line must arrive whole, exactly once,
// and each writer's lines in the order it wrote them. The folder comes from
// UROK_JOURNAL_TEST_DIR (the mounts script points it at tmpfs and at a FUSE
// file system), else a fresh folder under /tmp.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "journal/record.h"
#include "journal/tests/csv_read.h"

namespace urok::journal {
namespace {

constexpr int kWriters = 30;
constexpr int kRecordsEach = 100;

TEST(Concurrency, ThirtyWritersAHundredRecordsEachGiveThreeThousandWholeLines) {
  testing::TempDir temp;
  const char* env = std::getenv("UROK_JOURNAL_TEST_DIR");
  const std::string dir = env && *env ? env : temp.path();
  const std::string path = dir + "/results.csv";
  ::unlink(path.c_str());
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(start[1]);
      const std::string id = std::to_string(w), count = std::to_string(kRecordsEach), fd = std::to_string(start[0]);
      const std::string spool = temp / ("spool-" + id + ".csv");
      ::execl(UROK_APPEND_HELPER, UROK_APPEND_HELPER, path.c_str(), spool.c_str(), id.c_str(), count.c_str(),
              fd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    writers.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);  // all writers start now
  for (const pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed or spooled: " << status;
  }

  const std::string data = testing::ReadWholeFile(path);
  ASSERT_EQ(data.compare(0, kBom.size(), kBom), 0);
  const auto rows = testing::ParseCsv(std::string_view(data).substr(kBom.size()));
  ASSERT_EQ(rows.size(), 1u + kWriters * kRecordsEach);
  EXPECT_EQ(data.find(kHeader, kBom.size() + 1), std::string::npos) << "a second header";
  std::map<std::string, int> next;  // writer -> the number its next line must carry
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 16u) << "line " << i + 1;
    const std::string writer = row[1].substr(std::string("writer-").size());
    EXPECT_EQ(row[4], "Петренко, \"" + writer + "\"") << "line " << i + 1;
    EXPECT_EQ(row[6], std::to_string(next[writer]++)) << "line " << i + 1;
    EXPECT_EQ(std::count(row[13].begin(), row[13].end(), ';'), 35) << "line " << i + 1;
  }
  EXPECT_EQ(next.size(), static_cast<std::size_t>(kWriters));
  for (const auto& [writer, count] : next) EXPECT_EQ(count, kRecordsEach) << writer;
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 1 + kWriters * kRecordsEach);
}

}  // namespace
}  // namespace urok::journal
