// The journal's durability: a record counts as written only once fsync has
// confirmed it. This executable puts its own fsync in front of the C
// library's, to see when it is called and to make it fail as a dying disk or
// a network share would.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "journal/journal.h"
#include "journal/tests/csv_read.h"
#include "journal/tests/fixtures.h"

namespace {

// fsync fails for this file (by inode), as for a journal on a dying share.
ino_t g_fail_inode = 0;
// The size of each file fsync was asked to make durable, in call order.
std::vector<off_t> g_synced_sizes;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st {};
  g_synced_sizes.push_back(::fstat(fd, &st) == 0 ? st.st_size : -1);
  if (g_fail_inode != 0 && st.st_ino == g_fail_inode) {
    errno = EIO;
    return -1;
  }
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return real ? real(fd) : 0;
}

namespace urok::journal {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;

using testing::kFileStart;
using testing::Named;

TEST(Durability, TheJournalIsSyncedWholeBeforeTheRecordCounts) {
  TempDir dir;
  g_fail_inode = 0;
  g_synced_sizes.clear();
  Journal journal(dir / "r.csv", dir / "spool.csv");
  journal.Write(Named("Bondar"));
  ASSERT_EQ(journal.Report(), "");
  const std::string data = ReadWholeFile(dir / "r.csv");
  ASSERT_EQ(data, kFileStart + FormatLine(Named("Bondar")));
  ASSERT_FALSE(g_synced_sizes.empty()) << "fsync was never called";
  EXPECT_EQ(g_synced_sizes.back(), static_cast<off_t>(data.size()));
}

TEST(Durability, AFailedSyncSpoolsTheRecordAndTakesItBack) {
  TempDir dir;
  testing::WriteWholeFile(dir / "r.csv", kFileStart);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "r.csv").c_str(), &st), 0);
  g_fail_inode = st.st_ino;
  Journal journal(dir / "r.csv", dir / "spool.csv");
  journal.Write(Named("Bondar"));
  g_fail_inode = 0;
  const std::string report = journal.Report();
  EXPECT_NE(report.find("input/output error"), std::string::npos) << report;
  EXPECT_NE(report.find("could not be written"), std::string::npos) << report;
  // Not counted as written: cut back out of the journal, and kept in the
  // spool.
  EXPECT_EQ(ReadWholeFile(dir / "r.csv"), kFileStart);
  EXPECT_EQ(ReadWholeFile(dir / "spool.csv"), FormatLine(Named("Bondar")));
}

}  // namespace
}  // namespace urok::journal
