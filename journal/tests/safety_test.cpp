// The journal and the spool against a lab's other accounts: who may append to
// a journal made by the first run, planted links, files of a stranger in a
// shared folder, a spool folder another user controls, an append that fails
// half-way, and a header that must be written once however writers queue.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.h"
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

constexpr uid_t kStranger = 54321;  // an account that is not this one

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `body` in a child process as another account (needs root); its exit
// code is what `body` returns.
int AsStranger(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The first run creates the journal; every account that may create files in
// its folder must be able to append to it, whatever the umask.
TEST(SharedJournal, CreatedOpenToEveryoneWhoMayWriteItsFolder) {
  struct Case {
    mode_t folder;
    mode_t umask;
    mode_t want;
  };
  const Case kCases[] = {
      {0777, 022, 0666}, {0777, 077, 0666}, {0775, 022, 0664}, {02775, 002, 0664},
      {0755, 022, 0644}, {0755, 077, 0644}, {01777, 022, 0666},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string folder = dir / "lab";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    const mode_t old = ::umask(c.umask);
    Journal journal(folder + "/r.csv", dir / "spool.csv");
    journal.Write(Named("Bondar"));
    ::umask(old);
    EXPECT_EQ(journal.Report(), "");
    EXPECT_EQ(ModeOf(folder + "/r.csv"), c.want) << std::oct << "folder " << c.folder << " umask " << c.umask;
  }
}

// A link put in the journal's place is never followed: not to an existing
// file (a pupil's .profile), not to a missing one (which would be created).
TEST(SharedJournal, APlantedLinkIsNotFollowed) {
  TempDir dir;
  const std::string profile = dir / "profile";
  WriteWholeFile(profile, "PATH=/bin\n");
  ASSERT_EQ(::symlink(profile.c_str(), (dir / "to-file.csv").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "nologin").c_str(), (dir / "dangling.csv").c_str()), 0);
  for (const char* name : {"to-file.csv", "dangling.csv"}) {
    Journal journal(dir / name, dir / (std::string(name) + ".spool"));
    journal.Write(Named(name));
    journal.Write(Named("again"));
    EXPECT_EQ(ReadWholeFile(dir / (std::string(name) + ".spool")), FormatLine(Named(name)) + FormatLine(Named("again")));
    const std::string report = journal.Report();
    EXPECT_NE(report.find("symbolic link"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  }
  EXPECT_EQ(ReadWholeFile(profile), "PATH=/bin\n");
  EXPECT_EQ(::access((dir / "nologin").c_str(), F_OK), -1);
}

// In a folder with the sticky bit anyone may put a file, but only a file of
// this account, of root or of the folder's owner is trusted with results.
TEST(SharedJournal, InAStickyFolderOnlyTrustedOwnersFilesAreWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other owners needs root";
  struct Case {
    const char* name;
    uid_t folder_owner;
    uid_t file_owner;
    bool written;
  };
  const Case kCases[] = {
      {"a stranger's file in root's folder", 0, kStranger, false},
      {"root's file", kStranger, 0, true},
      {"the folder owner's file", kStranger, kStranger, true},
      {"a stranger's file in the stranger's folder", kStranger + 1, kStranger, false},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string folder = dir / "lab";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
    const std::string path = folder + "/r.csv";
    WriteWholeFile(path, kFileStart);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chown(path.c_str(), c.file_owner, c.file_owner), 0);
    Journal journal(path, dir / "spool.csv");
    journal.Write(Named("Bondar"));
    EXPECT_EQ(ReadWholeFile(path) == kFileStart + FormatLine(Named("Bondar")), c.written) << c.name;
    EXPECT_EQ(journal.Report().find("sticky") != std::string::npos, !c.written) << c.name << journal.Report();
  }
}

// Only the owner of a sticky folder (or root) creates the journal there: a
// pupil's file would be refused by every other pupil.
TEST(SharedJournal, InAStickyFolderOthersDoNotCreateIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "another account needs root";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir / "lab";
  ASSERT_EQ(::mkdir(folder.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  const std::string spool_folder = dir / "stranger";
  ASSERT_EQ(::mkdir(spool_folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(spool_folder.c_str(), kStranger, kStranger), 0);
  EXPECT_EQ(AsStranger([&] {
              Journal journal(folder + "/r.csv", spool_folder + "/spool.csv");
              journal.Write(Named("Bondar"));
              const bool refused = journal.Report().find("urok-results --init") != std::string::npos;
              return ::access((folder + "/r.csv").c_str(), F_OK) != 0 && refused ? 0 : 1;
            }),
            0);
  // Once the folder's owner has made it, the stranger appends.
  ASSERT_TRUE(InitJournal(folder + "/r.csv").ok);
  EXPECT_EQ(AsStranger([&] {
              Journal journal(folder + "/r.csv", spool_folder + "/spool.csv");
              journal.Write(Named("Koval"));
              return journal.Report().empty() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(ReadWholeFile(folder + "/r.csv"), kFileStart + FormatLine(Named("Bondar")) + FormatLine(Named("Koval")));
}

TEST(InitJournal, MakesAnOpenEmptyJournalAndLeavesAJournalAlone) {
  TempDir dir;
  const std::string folder = dir / "lab";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const mode_t old = ::umask(077);
  EXPECT_TRUE(InitJournal(folder + "/r.csv").ok);
  ::umask(old);
  EXPECT_EQ(ReadWholeFile(folder + "/r.csv"), kFileStart);
  EXPECT_EQ(ModeOf(folder + "/r.csv"), 0666u);
  // Again, with records in it: left as it is.
  Journal(folder + "/r.csv", dir / "spool.csv").Write(Named("Bondar"));
  EXPECT_TRUE(InitJournal(folder + "/r.csv").ok);
  EXPECT_EQ(ReadWholeFile(folder + "/r.csv"), kFileStart + FormatLine(Named("Bondar")));
  // A journal the first pupil made under a narrow umask is opened up.
  ASSERT_EQ(::chmod((folder + "/r.csv").c_str(), 0600), 0);
  EXPECT_TRUE(InitJournal(folder + "/r.csv").ok);
  EXPECT_EQ(ModeOf(folder + "/r.csv"), 0666u);
  // Anything else is refused and kept.
  WriteWholeFile(folder + "/notes.txt", "my notes\n");
  const AppendResult other = InitJournal(folder + "/notes.txt");
  EXPECT_FALSE(other.ok);
  EXPECT_NE(other.error.find("not a results journal"), std::string::npos) << other.error;
  EXPECT_EQ(ReadWholeFile(folder + "/notes.txt"), "my notes\n");
  ASSERT_EQ(::symlink((folder + "/r.csv").c_str(), (folder + "/link.csv").c_str()), 0);
  EXPECT_FALSE(InitJournal(folder + "/link.csv").ok);
}

// A spool another user could write to is neither written nor moved into the
// journal: forged lines must not reach the teacher.
TEST(Spool, AFolderOrFileOthersControlIsNotTrusted) {
  struct Case {
    const char* name;
    std::function<void(const std::string& root)> plant;
    bool needs_root;
  };
  const Case kCases[] = {
      {"spool folder is a link",
       [](const std::string& root) {
         ::mkdir((root + "/elsewhere").c_str(), 0700);
         ::symlink((root + "/elsewhere").c_str(), (root + "/urok").c_str());
       },
       false},
      {"spool folder writable by all",
       [](const std::string& root) {
         ::mkdir((root + "/urok").c_str(), 0700);
         ::chmod((root + "/urok").c_str(), 0777);
       },
       false},
      {"root writable by all", [](const std::string& root) { ::chmod(root.c_str(), 01777); }, false},
      {"spool file writable by all",
       [](const std::string& root) {
         ::mkdir((root + "/urok").c_str(), 0700);
         WriteWholeFile(root + "/urok/spool.csv", "");
         ::chmod((root + "/urok/spool.csv").c_str(), 0666);
       },
       false},
      {"spool file is a link",
       [](const std::string& root) {
         ::mkdir((root + "/urok").c_str(), 0700);
         WriteWholeFile(root + "/planted.csv", "");
         ::symlink((root + "/planted.csv").c_str(), (root + "/urok/spool.csv").c_str());
       },
       false},
      {"spool file of another owner",
       [](const std::string& root) {
         ::mkdir((root + "/urok").c_str(), 0700);
         WriteWholeFile(root + "/urok/spool.csv", "");
         ::chmod((root + "/urok/spool.csv").c_str(), 0600);
         [[maybe_unused]] const int r = ::chown((root + "/urok/spool.csv").c_str(), kStranger, kStranger);
       },
       true},
      {"root of another owner",
       [](const std::string& root) { [[maybe_unused]] const int r = ::chown(root.c_str(), kStranger, kStranger); },
       true},
  };
  for (const Case& c : kCases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    TempDir dir;
    const std::string root = dir / "home";
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    c.plant(root);
    const std::string spool = root + "/urok/spool.csv";
    Journal journal(dir / "gone/r.csv", spool, kLockWait, root);
    journal.Write(Named("Bondar"));
    const std::string report = journal.Report();
    EXPECT_NE(report.find("copy these results by hand"), std::string::npos) << c.name << ": " << report;
    EXPECT_EQ(ReadWholeFile(spool), "") << c.name;
    EXPECT_EQ(ReadWholeFile(root + "/planted.csv"), "") << c.name;
  }
}

TEST(Spool, ForgedLinesInAnUntrustedSpoolNeverReachTheJournal) {
  TempDir dir;
  const std::string root = dir / "home";
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/urok").c_str(), 0700), 0);
  const std::string spool = root + "/urok/spool.csv";
  WriteWholeFile(spool, FormatLine(Named("Forged")));
  ASSERT_EQ(::chmod(spool.c_str(), 0666), 0);
  Journal journal(dir / "r.csv", spool, kLockWait, root);
  journal.Write(Named("Bondar"));
  EXPECT_EQ(ReadWholeFile(dir / "r.csv"), kFileStart + FormatLine(Named("Bondar")));
  EXPECT_EQ(ReadWholeFile(spool), FormatLine(Named("Forged")));
  EXPECT_NE(journal.Report().find("not this account's own"), std::string::npos) << journal.Report();
}

TEST(Spool, TheDefaultPlaceIsCheckedFromTheHomeFolderDown) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_state = state ? state : "", saved_home = home ? home : "";
  ::unsetenv("XDG_STATE_HOME");
  ::setenv("HOME", "/home/pupil/", 1);
  const SpoolPlace place = DefaultSpool();
  EXPECT_EQ(place.root, "/home/pupil");
  EXPECT_EQ(place.path, "/home/pupil/.local/state/urok/results-spool.csv");
  ::setenv("XDG_STATE_HOME", "/tmp", 1);
  EXPECT_EQ(DefaultSpool().root, "/tmp");
  // /tmp is everybody's: nothing is spooled under it.
  Journal journal("/nonexistent-folder/r.csv", DefaultSpool().path, kLockWait, DefaultSpool().root);
  journal.Write(Named("Bondar"));
  EXPECT_NE(journal.Report().find("copy these results by hand"), std::string::npos) << journal.Report();
  if (state) ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
  if (home) ::setenv("HOME", saved_home.c_str(), 1);
  else ::unsetenv("HOME");
}

// The disk fills while the spool moves: what was appended is cut back, the
// records wait in the spool, and the next move brings each exactly once.
TEST(Journal, AnAppendCutShortIsTakenBackAndMovedOnceLater) {
  TempDir dir;
  const std::string path = dir / "r.csv";
  const std::string spool = dir / "spool/spool.csv";
  // Earlier records, so that the file size limit below leaves the spool
  // room to grow.
  std::string earlier = kFileStart;
  for (int i = 0; i < 40; ++i) earlier += FormatLine(Named("Earlier " + std::to_string(i)));
  WriteWholeFile(path, earlier);
  ASSERT_EQ(::mkdir((dir / "spool").c_str(), 0700), 0);
  const std::string waiting = FormatLine(Named("First")) + FormatLine(Named("Second")) + FormatLine(Named("Third"));
  WriteWholeFile(spool, waiting);
  ASSERT_EQ(::chmod(spool.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Room for the first record and part of the second.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = earlier.size() + FormatLine(Named("First")).size() + 10;
    const rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    Journal journal(path, spool);
    journal.Write(Named("Fourth"));
    ::_exit(journal.Report().find("spool") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadWholeFile(path), earlier);
  EXPECT_EQ(ReadWholeFile(spool), waiting + FormatLine(Named("Fourth")));
  Journal journal(path, spool);
  journal.Write(Named("Fifth"));
  EXPECT_EQ(ReadWholeFile(path), earlier + waiting + FormatLine(Named("Fourth")) + FormatLine(Named("Fifth")));
  EXPECT_EQ(ReadWholeFile(spool), "");
}

// Writers that opened an empty file (made by `touch`) and queue for its lock
// while another holds it: the first to get it writes the header, and only it.
TEST(Journal, TheHeaderIsWrittenOnceByWritersQueuedOnAnEmptyFile) {
  TempDir dir;
  const std::string path = dir / "r.csv";
  WriteWholeFile(path, "");
  LockHolder holder(path);
  ASSERT_TRUE(holder.held());
  constexpr int kWriters = 8;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      Journal journal(path, dir / ("spool-" + std::to_string(w) + ".csv"), std::chrono::seconds(60));
      journal.Write(Named("writer " + std::to_string(w)));
      ::_exit(journal.Report().empty() ? 0 : 1);
    }
    writers.push_back(pid);
  }
  // Every writer has opened the file and waits for the lock by now.
  ::usleep(300 * 1000);
  holder.Release();
  for (const pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string data = ReadWholeFile(path);
  ASSERT_EQ(data.compare(0, kFileStart.size(), kFileStart), 0) << data;
  EXPECT_EQ(data.find(kHeader, kFileStart.size()), std::string::npos) << "a second header:\n" << data;
  EXPECT_EQ(ParseCsv(data).size(), 1u + kWriters);
}

// A lock let go after a while is taken at once, not after a sleep.
TEST(Journal, ALockLetGoIsTakenAndTheRecordWritten) {
  TempDir dir;
  const std::string path = dir / "r.csv";
  WriteWholeFile(path, kFileStart);
  LockHolder holder(path);
  ASSERT_TRUE(holder.held());
  // Let go in a while, from another thread of this test.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.Release();
  });
  Journal journal(path, dir / "spool.csv", std::chrono::seconds(30));
  journal.Write(Named("Bondar"));
  release.join();
  EXPECT_EQ(journal.Report(), "");
  EXPECT_EQ(ReadWholeFile(path), kFileStart + FormatLine(Named("Bondar")));
}

}  // namespace
}  // namespace urok::journal
