// The journal's appends on Windows (journal_file_win.cpp, file_lock_win.cpp,
// system_win.cpp), run under Wine on the build machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/journal_file.h"
#include "journal/record.h"
#include "testing/temp.h"

namespace urok::journal {
namespace {

using urok::testing::TempDir;

// Binary mode keeps each \r\n as it was written, so the tests compare exact bytes. A file that
// cannot be opened reads as "", the same as an empty one.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a new journal starts with: the mark, then the header line with its own \r\n. Expected
// contents below are this plus FormatLine of each record in order.
const std::string kFirst = std::string(kBom) + std::string(kHeader) + "\r\n";

// The time and host are fixed, so two calls with the same arguments format to the same bytes;
// tests write one Sample and build the expected line from another.
Record Sample(std::string surname, std::string id) {
  Record r;
  r.time = "2026-12-18T10:00:00+02:00";
  r.host = "pc1";
  r.program = "infotest_a";
  r.surname = std::move(surname);
  r.status = std::string(kStatusCompleted);
  r.record_id = std::move(id);
  return r;
}

// The first call creates the file and puts first_lines ahead of its own lines. The second gets the
// same options but finds the file begun, so "head" must not appear again before "c".
TEST(WindowsAppend, FirstLinesOnceThenLinesInOrder) {
  TempDir dir("urok_win");
  const std::string path = dir / "journal.csv";
  const AppendOptions options{.first_lines = "head\r\n", .kind = FileKind::kShared, .create = true,
                              .lock_wait = kLockWait};
  const std::vector<std::string> one = {"a\r\n", "b\r\n"};
  const std::vector<std::string> two = {"c\r\n"};
  ASSERT_TRUE(AppendLines(path, one, options).ok);
  ASSERT_TRUE(AppendLines(path, two, options).ok);
  EXPECT_EQ(Slurp(path), "head\r\na\r\nb\r\nc\r\n");
}

// The file ends in "torn" with no line end. The append has to supply the missing \r\n first, or
// the two would run together as "tornnext" and both lines would be lost to a reader.
TEST(WindowsAppend, LineCutShortIsEndedBeforeTheNext) {
  TempDir dir("urok_win");
  const std::string path = dir / "journal.csv";
  std::ofstream(path, std::ios::binary) << "head\r\ntorn";
  const std::vector<std::string> lines = {"next\r\n"};
  ASSERT_TRUE(AppendLines(path, lines, AppendOptions{}).ok);
  EXPECT_EQ(Slurp(path), "head\r\ntorn\r\nnext\r\n");
}

// With create off, a missing file is a reported failure, and the attribute query proves that not
// even an empty file was left behind.
TEST(WindowsAppend, MissingFileNotCreatedWhenNotAsked) {
  TempDir dir("urok_win");
  const std::string path = dir / "absent.csv";
  const std::vector<std::string> lines = {"x\r\n"};
  const AppendResult result = AppendLines(
      path, lines, AppendOptions{.first_lines = {}, .kind = FileKind::kShared, .create = false, .lock_wait = kLockWait});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Another machine holds the lock: the append gives up at its deadline and
// writes nothing; once the lock is let go it goes through.
TEST(WindowsAppend, WaitsForAHeldLockUntilItsDeadline) {
  TempDir dir("urok_win");
  const std::string path = dir / "journal.csv";
  std::ofstream(path, std::ios::binary) << "head\r\n";
  // This handle shares reading, writing and deleting, so AppendLines can still open the file; what
  // holds it back is the byte-range lock and not a sharing violation.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // A zeroed OVERLAPPED starts the range at byte 0, and MAXDWORD in both length halves carries it
  // far past the end of the file, where an append would write. The lock belongs to the handle, so
  // it also keeps out other handles of this same process.
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
  const std::vector<std::string> lines = {"x\r\n"};
  const AppendOptions options{.first_lines = {}, .kind = FileKind::kShared, .create = true,
                              .lock_wait = std::chrono::milliseconds(300)};
  const AppendResult held = AppendLines(path, lines, options);
  EXPECT_FALSE(held.ok);
  EXPECT_NE(held.error.find("held its lock"), std::string::npos) << held.error;
  // The unlock has to name exactly the range that was locked, hence offset 0 and the same lengths.
  // It must come before the next Slurp, since an exclusive lock also blocks reads through other
  // handles.
  OVERLAPPED again{};
  ASSERT_TRUE(UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again));
  CloseHandle(other);
  EXPECT_EQ(Slurp(path), "head\r\n");
  EXPECT_TRUE(AppendLines(path, lines, options).ok);
  EXPECT_EQ(Slurp(path), "head\r\nx\r\n");
}

// An empty Report means there is nothing to tell the user. Comparing the whole file checks the
// header, the record id and that nothing else was written.
TEST(WindowsJournal, RecordWrittenWithHeaderAndItsId) {
  TempDir dir("urok_win");
  Journal journal(dir / "journal.csv", dir / "spool/results-spool.csv", kLockWait, dir.path());
  journal.Write(Sample("Petrenko", "0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(journal.Report(), "");
  EXPECT_EQ(Slurp(dir / "journal.csv"),
            kFirst + FormatLine(Sample("Petrenko", "0123456789abcdef0123456789abcdef")));
}

// The journal's folder is gone: the record waits in the spool, and reaches
// the journal before the next record once the folder is back.
TEST(WindowsJournal, SpoolKeepsARecordUntilTheJournalIsBack) {
  TempDir dir("urok_win");
  const std::string share = dir / "share";
  const std::string spool = dir / "state/urok/results-spool.csv";
  // Neither share nor state/urok exists yet. The first Write therefore cannot reach the journal,
  // and the spool's folders have to be made below dir.path() before the record can be kept.
  Journal journal(share + "/journal.csv", spool, std::chrono::milliseconds(200), dir.path());
  journal.Write(Sample("First", "11111111111111111111111111111111"));
  EXPECT_NE(journal.Report().find("is kept in"), std::string::npos) << journal.Report();
  // The spool holds the bare record line, without the mark and header; those are written when the
  // journal itself is created.
  EXPECT_EQ(Slurp(spool), FormatLine(Sample("First", "11111111111111111111111111111111")));
  ASSERT_TRUE(CreateDirectoryA(share.c_str(), nullptr));
  journal.Write(Sample("Second", "22222222222222222222222222222222"));
  // The second Write makes the journal, moves the waiting record into it and then adds its own, so
  // First stands before Second under a single header.
  EXPECT_EQ(Slurp(share + "/journal.csv"), kFirst + FormatLine(Sample("First", "11111111111111111111111111111111")) +
                                               FormatLine(Sample("Second", "22222222222222222222222222222222")));
  // The record must not stay in the spool, or it would be delivered twice. This holds whether the
  // spool was emptied or removed.
  EXPECT_EQ(Slurp(spool), "");
}

TEST(WindowsFolders, MadeDownFromTheRootWithEitherSeparator) {
  TempDir dir("urok_win");
  std::string error;
  const std::string back = dir.path() + "\\a\\b";
  EXPECT_TRUE(MakePrivateFolders(dir.path(), back, error)) << error;
  // Here a and a/b are left from the call above and are accepted as they are; only c is new.
  EXPECT_TRUE(MakePrivateFolders(dir.path(), dir / "a/b/c", error)) << error;
  const DWORD made = GetFileAttributesA((dir / "a/b/c").c_str());
  ASSERT_NE(made, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(made & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // "a" is a prefix of "ab" as text but not its parent folder, so the root check has to end at a
  // separator.
  EXPECT_FALSE(MakePrivateFolders(dir / "a", dir / "ab", error));
  EXPECT_NE(error.find("is not under"), std::string::npos) << error;
  EXPECT_FALSE(MakePrivateFolders(dir.path(), dir / "x/y", error, /*create=*/false));
}

// The file blocks a folder in the middle of the path, and the error has to name it.
TEST(WindowsFolders, AFileInTheWayIsNoFolder) {
  TempDir dir("urok_win");
  std::ofstream(dir / "plain", std::ios::binary) << "x";
  std::string error;
  EXPECT_FALSE(MakePrivateFolders(dir.path(), dir / "plain/sub", error));
  EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

// A link in the journal's place is not followed.
TEST(WindowsAppend, LinkInTheFilesPlaceIsRefused) {
  TempDir dir("urok_win");
  std::ofstream(dir / "target.csv", std::ios::binary) << "kept\r\n";
  // Wine says yes to a link and makes none: only a link that is there counts.
  const bool made = CreateSymbolicLinkA((dir / "journal.csv").c_str(), (dir / "target.csv").c_str(),
                                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // GetFileAttributesA describes the link itself and not its target, so the reparse flag shows
  // whether a link was really made.
  const DWORD attributes = GetFileAttributesA((dir / "journal.csv").c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system makes no symbolic links for this account";
  }
  const std::vector<std::string> lines = {"x\r\n"};
  const AppendResult result = AppendLines(dir / "journal.csv", lines, AppendOptions{});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(Slurp(dir / "target.csv"), "kept\r\n");
}

// TZ counts hours west as positive while the timestamp's offset counts east as positive, so EET-2
// gives +02:00. The moment is one day after the epoch: at 3:30 west that is 20:30 on the day
// before, and the half hour checks that the minus sign covers hours and minutes together.
TEST(WindowsRecord, TimestampCarriesTheLocalOffset) {
  struct Case {
    const char* tz;
    const char* want;
  };
  // The C runtime's TZ form: name, hours WEST of UTC.
  const Case cases[] = {
      {"UTC0", "1970-01-02T00:00:00+00:00"},
      {"EET-2", "1970-01-02T02:00:00+02:00"},
      {"NST3:30", "1970-01-01T20:30:00-03:30"},
  };
  for (const Case& c : cases) {
    _putenv_s("TZ", c.tz);
    // The runtime keeps the zone it last read, so a changed TZ takes effect only after _tzset.
    _tzset();
    EXPECT_EQ(LocalTimestamp(24 * 3600), c.want) << c.tz;
  }
  // An empty value removes the variable on Windows, which gives later tests the system's own zone
  // again.
  _putenv_s("TZ", "");
  _tzset();
}

// regex_match must cover the whole string, so a longer id fails too. The set drops duplicates, so
// a size of 100 means no id came twice.
TEST(WindowsRecord, IdsAreThirtyTwoHexDigitsAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = NewRecordId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(WindowsRecord, HostNameAndSpoolPlace) {
  EXPECT_FALSE(HostName().empty());
  // The backslashes and the trailing one test the clean-up: the root comes back with forward
  // slashes and no slash at its end, so the joined path has no double separator.
  _putenv_s("LOCALAPPDATA", "C:\\Users\\pupil\\AppData\\Local\\");
  const SpoolPlace place = DefaultSpool();
  EXPECT_EQ(place.root, "C:/Users/pupil/AppData/Local");
  EXPECT_EQ(place.path, "C:/Users/pupil/AppData/Local/urok/results-spool.csv");
}

}  // namespace
}  // namespace urok::journal
