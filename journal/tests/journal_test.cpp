// The journal file and its spool, in-process: creation with the header, plain
// appends, a cut-short last line, a lock held by another machine, and every
// way the journal can be out of reach.
#include "journal/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "journal/recorder.h"
#include "journal/tests/csv_read.h"
#include "journal/tests/fixtures.h"

namespace urok::journal {
namespace {

using testing::ParseCsv;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

using testing::kFileStart;
using testing::LockHolder;
using testing::Named;

// The second Journal on the same path plays a later program: it finds a file that already has
// content, so it may only append. The whole file is compared byte for byte, and a repeated BOM or
// header would show.
TEST(Journal, CreatesTheFileWithBomAndHeaderOnceThenAppends) {
  TempDir dir;
  Journal journal(dir / "results.csv", dir / "state/urok/results-spool.csv");
  journal.Write(Named("Bondar"));
  journal.Write(Named("Koval"));
  Journal other(dir / "results.csv", dir / "state/urok/results-spool.csv");
  other.Write(Named("Melnyk"));
  EXPECT_EQ(ReadWholeFile(dir / "results.csv"),
            kFileStart + FormatLine(Named("Bondar")) + FormatLine(Named("Koval")) + FormatLine(Named("Melnyk")));
  EXPECT_EQ(journal.Report(), "");
  // Nothing was spooled, so not even the spool's folder exists.
  struct stat st {};
  EXPECT_NE(::stat((dir / "state").c_str(), &st), 0);
}

TEST(Journal, KeepsWhatTheFileHeldAndAddsNoSecondHeader) {
  TempDir dir;
  // The held line has two fields, not the sixteen of a record, and must survive as it is: the
  // writer looks at whether the file has content, not at whether that content makes sense.
  const std::string before = kFileStart + "old,line\r\n";
  WriteWholeFile(dir / "results.csv", before);
  Journal journal(dir / "results.csv", dir / "spool.csv");
  journal.Write(Named("Bondar"));
  EXPECT_EQ(ReadWholeFile(dir / "results.csv"), before + FormatLine(Named("Bondar")));
}

TEST(Journal, ALineCutShortStaysALineOfItsOwn) {
  TempDir dir;
  // Four fields and no line ending, as when a writer stops half-way. Appended straight after it,
  // the new record would run on from "2004" and make one row of 19 fields; on a line of its own it
  // gives three rows: header, torn line, Bondar.
  const std::string torn = kFileStart + "2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004";
  WriteWholeFile(dir / "results.csv", torn);
  Journal journal(dir / "results.csv", dir / "spool.csv");
  journal.Write(Named("Bondar"));
  const auto rows = ParseCsv(ReadWholeFile(dir / "results.csv"));
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[2].size(), 16u);
  EXPECT_EQ(rows[2][4], "Bondar");
}

// A journal out of reach: the record waits in the spool, the report names
// both files once, and the next record that reaches the journal brings the
// spooled ones along first, in order.
TEST(Journal, SpoolsWhatCannotBeWrittenAndMovesItInOrderLater) {
  TempDir dir;
  const std::string spool = dir / "state/urok/results-spool.csv";
  {
    Journal journal(dir / "share/results.csv", spool);  // the share's folder is missing
    journal.Write(Named("First"));
    journal.Write(Named("Second"));
    EXPECT_EQ(ReadWholeFile(spool), FormatLine(Named("First")) + FormatLine(Named("Second")));
    const std::string report = journal.Report();
    EXPECT_NE(report.find(dir / "share/results.csv"), std::string::npos) << report;
    EXPECT_NE(report.find("no such file or directory"), std::string::npos) << report;
    EXPECT_NE(report.find("2 results are kept in " + spool), std::string::npos) << report;
    // Two failed writes still make one line of report, with the count inside it.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "state/urok").c_str(), &st), 0);
    // Only the owner may enter the folder or read the file, which holds pupils' names and results.
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(spool.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ASSERT_EQ(::mkdir((dir / "share").c_str(), 0755), 0);
  // This Journal shares nothing with the first but the paths, so the two waiting records can only
  // come from the spool on disk.
  Journal journal(dir / "share/results.csv", spool);
  journal.Write(Named("Third"));
  EXPECT_EQ(ReadWholeFile(dir / "share/results.csv"),
            kFileStart + FormatLine(Named("First")) + FormatLine(Named("Second")) + FormatLine(Named("Third")));
  // The spool must be empty after the move, or the next write would bring First and Second along
  // again.
  EXPECT_EQ(ReadWholeFile(spool), "");
  EXPECT_EQ(journal.Report(), "");
}

TEST(Journal, EveryWayOutOfReachSpools) {
  TempDir dir;
  WriteWholeFile(dir / "a-file", "x");
  // Nobody reads this FIFO, so a plain blocking open for writing would hang here instead of
  // failing.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir / "a-folder").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case kCases[] = {
      {"folder missing", dir / "gone/results.csv", "no such file"},
      {"a file where the folder should be", dir / "a-file/results.csv", "not a directory"},
      {"a folder as the journal", dir / "a-folder", "is a directory"},
      {"a FIFO as the journal", dir / "fifo", "not a regular file"},
      {"empty path", "", "no such file"},
  };
  for (const Case& c : kCases) {
    // A spool for each case, so that it holds exactly one record and a leftover from an earlier
    // case cannot hide a failure.
    const std::string spool = dir / (std::string(c.name) + ".spool");
    Journal journal(c.path, spool);
    journal.Write(Named(c.name));
    EXPECT_EQ(ReadWholeFile(spool), FormatLine(Named(c.name))) << c.name;
    EXPECT_NE(journal.Report().find(c.reason), std::string::npos) << c.name << ": " << journal.Report();
  }
}

TEST(Journal, WhenTheSpoolFailsTooTheRecordGoesToTheReport) {
  TempDir dir;
  WriteWholeFile(dir / "a-file", "x");
  // The spool's folder would have to be made beneath a regular file, which fails even for root,
  // where a folder without write permission would not.
  Journal journal(dir / "gone/results.csv", dir / "a-file/urok/results-spool.csv");
  journal.Write(Named("Bondar"));
  const std::string report = journal.Report();
  EXPECT_NE(report.find("copy these results by hand"), std::string::npos) << report;
  // The report carries the full CSV line, the last copy of the record once both files have failed.
  EXPECT_NE(report.find(FormatLine(Named("Bondar"))), std::string::npos) << report;
}

// A machine that holds the lock and never lets go (it died on the network):
// the writer gives up after its wait and spools; the held journal is untouched.
TEST(Journal, ALockHeldForEverIsWaitedForOnlyAWhile) {
  TempDir dir;
  const std::string path = dir / "results.csv";
  WriteWholeFile(path, kFileStart);
  LockHolder holder(path);
  // Without the lock really held, the write below would succeed and the test would say nothing
  // about waiting.
  ASSERT_TRUE(holder.held());
  Journal journal(path, dir / "spool.csv", std::chrono::milliseconds(300));
  journal.Write(Named("Bondar"));
  holder.Release();
  EXPECT_EQ(ReadWholeFile(path), kFileStart);
  EXPECT_EQ(ReadWholeFile(dir / "spool.csv"), FormatLine(Named("Bondar")));
  EXPECT_NE(journal.Report().find("held its lock"), std::string::npos) << journal.Report();
  // Once the lock is free, the next record brings the spooled one along.
  journal.Write(Named("Koval"));
  // The same Journal object recovers: one timeout does not make it spool for good. Bondar stands
  // before Koval because the spool is emptied into the journal first.
  EXPECT_EQ(ReadWholeFile(path), kFileStart + FormatLine(Named("Bondar")) + FormatLine(Named("Koval")));
}

TEST(Recorder, WritesAnAttemptOnceWithTimeAndHost) {
  TempDir dir;
  Recorder recorder(std::make_unique<Journal>(dir / "results.csv", dir / "spool.csv"));
  Record start;
  start.program = "pedtest";
  Record* record = recorder.BeginAttempt(start);
  ASSERT_NE(record, nullptr);
  // Set after BeginAttempt, yet found in the row below: the record is written when the attempt
  // ends, not when it begins.
  record->asked = "3";
  recorder.CompleteAttempt();
  recorder.InterruptAttempt();  // the way out after a completed attempt: nothing more
  EXPECT_EQ(recorder.attempt(), nullptr);
  recorder.BeginAttempt(start);
  recorder.InterruptAttempt();
  const auto rows = ParseCsv(ReadWholeFile(dir / "results.csv"));
  // The header and two attempts; a record from the extra InterruptAttempt would make a fourth row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][5], "completed");
  EXPECT_EQ(rows[1][6], "3");
  EXPECT_EQ(rows[2][5], "interrupted");
  EXPECT_EQ(rows[1][1], HostName());
  // The time differs on each run, so only its length is compared: 25 characters, with a numeric
  // offset. A time ending in "Z" would have 20.
  EXPECT_EQ(rows[1][0].size(), std::string("2026-12-16T19:42:35+02:00").size()) << rows[1][0];
}

TEST(Recorder, WithoutAJournalNothingHappens) {
  Recorder recorder;
  EXPECT_FALSE(recorder.enabled());
  // Null is the answer when nothing is recorded, so a caller must test the pointer before filling
  // in counts; the calls below need no such test.
  EXPECT_EQ(recorder.BeginAttempt(Record{}), nullptr);
  recorder.CompleteAttempt();
  recorder.InterruptAttempt();
  recorder.WriteRecord(Record{});
  EXPECT_EQ(recorder.Report(), "");
  // An empty name means no journal at all here, while a Journal built directly on an empty path
  // tries, fails and spools.
  EXPECT_EQ(OpenJournal(""), nullptr);
}

TEST(SpoolPath, StateFolderFromTheEnvironment) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned; afterwards the two
  // pointers only tell whether the variable was set.
  const std::string saved_state = state ? state : "", saved_home = home ? home : "";
  ::setenv("XDG_STATE_HOME", "/var/tmp/st", 1);
  ::setenv("HOME", "/home/pupil", 1);
  EXPECT_EQ(DefaultSpoolPath(), "/var/tmp/st/urok/results-spool.csv");
  ::setenv("XDG_STATE_HOME", "relative/not/allowed", 1);
  // A relative state folder is passed over as if unset, since it would depend on where the program
  // was started.
  EXPECT_EQ(DefaultSpoolPath(), "/home/pupil/.local/state/urok/results-spool.csv");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(DefaultSpoolPath(), "/home/pupil/.local/state/urok/results-spool.csv");
  // Already unset at this point, so it needs putting back only if it had a value; HOME still holds
  // the test's value and needs both branches.
  if (state) ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (home) ::setenv("HOME", saved_home.c_str(), 1);
  else ::unsetenv("HOME");
}

}  // namespace
}  // namespace urok::journal
