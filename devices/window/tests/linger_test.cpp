// The registration of lingering pictures: which folders are trusted, how
// display names become keys, and a newer registration dismissing the older.
#include "devices/window/linger.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace urok::view {
namespace {

std::string FreshDir(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("urok_linger_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

TEST(DisplayKey, TellsDisplaysApartAndIsSafeInAFileName) {
  EXPECT_EQ(DisplayKey("x11", ":0", nullptr), DisplayKey("x11", ":0.0", nullptr));
  EXPECT_NE(DisplayKey("x11", ":0", nullptr), DisplayKey("x11", ":1", nullptr));
  EXPECT_NE(DisplayKey("x11", "host:0", nullptr), DisplayKey("x11", ":0", nullptr));
  EXPECT_NE(DisplayKey("wayland", nullptr, "wayland-0"), DisplayKey("wayland", nullptr, "wayland-1"));
  EXPECT_EQ(DisplayKey("wayland", nullptr, nullptr), DisplayKey("wayland", nullptr, "wayland-0"));
  const std::string odd = DisplayKey("x11", "../../etc/passwd:0", nullptr);
  EXPECT_EQ(odd.find('/'), std::string::npos) << odd;
  EXPECT_LE(DisplayKey("x11", std::string(500, 'a').c_str(), nullptr).size(), 64u);
}

TEST(RegistryFolder, TakesOnlyAPrivateFolderOfThisUser) {
  const std::string base = FreshDir("folders");
  const std::string private_dir = base + "/private";
  const std::string open_dir = base + "/open";
  const std::string link = base + "/link";
  ASSERT_EQ(::mkdir(private_dir.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(open_dir.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open_dir.c_str(), 0777), 0);
  ASSERT_EQ(::symlink(private_dir.c_str(), link.c_str()), 0);
  const std::string fallback_parent = base + "/fallback";
  ASSERT_EQ(::mkdir(fallback_parent.c_str(), 0755), 0);
  const std::string fallback = fallback_parent + "/urok-" + std::to_string(::geteuid());

  struct stat want {};
  struct stat got {};
  ASSERT_EQ(::stat(private_dir.c_str(), &want), 0);
  std::string why;
  int fd = OpenRegistryFolder(private_dir.c_str(), fallback_parent, &why);
  ASSERT_GE(fd, 0) << why;
  ASSERT_EQ(::fstat(fd, &got), 0);
  EXPECT_EQ(got.st_ino, want.st_ino);
  ::close(fd);

  // A folder others can write to, a link, a relative path, none at all: the
  // fallback, made private.
  for (const char* runtime : {open_dir.c_str(), link.c_str(), "relative", static_cast<const char*>(nullptr)}) {
    fd = OpenRegistryFolder(runtime, fallback_parent, &why);
    ASSERT_GE(fd, 0) << why;
    ASSERT_EQ(::fstat(fd, &got), 0);
    ASSERT_EQ(::stat(fallback.c_str(), &want), 0);
    EXPECT_EQ(got.st_ino, want.st_ino) << (runtime ? runtime : "(none)");
    EXPECT_EQ(want.st_mode & 0777, 0700u);
    ::close(fd);
  }

  // A fallback someone opened up (or planted as a link) is not used: a
  // private folder of a random name takes its place.
  ASSERT_EQ(::chmod(fallback.c_str(), 0755), 0);
  fd = OpenRegistryFolder(nullptr, fallback_parent, &why);
  ASSERT_GE(fd, 0) << why;
  ASSERT_EQ(::fstat(fd, &got), 0);
  ASSERT_EQ(::stat(fallback.c_str(), &want), 0);
  EXPECT_NE(got.st_ino, want.st_ino);
  EXPECT_EQ(got.st_mode & 0777, 0700u);
  ::close(fd);
  ASSERT_EQ(::rmdir(fallback.c_str()), 0);
  ASSERT_EQ(::symlink(private_dir.c_str(), fallback.c_str()), 0);
  fd = OpenRegistryFolder(nullptr, fallback_parent, &why);
  ASSERT_GE(fd, 0) << why;
  ASSERT_EQ(::fstat(fd, &got), 0);
  ASSERT_EQ(::stat(private_dir.c_str(), &want), 0);
  EXPECT_NE(got.st_ino, want.st_ino) << "the link was followed";
  ::close(fd);
}

// The inode of an open folder.
ino_t Inode(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Makes `path` a folder that is not this user's private one: another user's
// when the test runs as root, else one open to everyone.
void Squat(const std::string& path) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  } else {
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
  }
}

// Another user took /tmp/urok-<uid> first. Each run still keeps one
// registry: a private folder of a random name, made by the first run and
// found again by the next, so the next picture dismisses the lingering one.
TEST(RegistryFolder, ASquattedFallbackGivesWayToAPrivateFolderFoundAgainByEveryRun) {
  const std::string parent = FreshDir("squatted");
  const std::string prefix = "urok-" + std::to_string(::geteuid());
  Squat(parent + "/" + prefix);
  // Look-alikes that must never be chosen: someone else's, one open to all,
  // a link to a private folder, and names of another form.
  Squat(parent + "/" + prefix + "-AAAAAA");
  ASSERT_EQ(::mkdir((parent + "/" + prefix + "-BBBBBB").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((parent + "/" + prefix + "-BBBBBB").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((parent + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((parent + "/elsewhere").c_str(), (parent + "/" + prefix + "-CCCCCC").c_str()), 0);
  ASSERT_EQ(::mkdir((parent + "/" + prefix + "-toolongname").c_str(), 0700), 0);

  std::string why;
  const int first_folder = OpenRegistryFolder(nullptr, parent, &why);
  ASSERT_GE(first_folder, 0) << why;
  // Exactly one private folder was made, of the form urok-<uid>-XXXXXX.
  std::string made;
  int private_folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(parent)) {
    const std::string name = entry.path().filename();
    if (name.size() != prefix.size() + 7 || name.rfind(prefix + "-", 0) != 0) continue;
    if (name == prefix + "-AAAAAA" || name == prefix + "-BBBBBB" || name == prefix + "-CCCCCC") continue;
    made = entry.path();
    ++private_folders;
  }
  ASSERT_EQ(private_folders, 1);
  struct stat st {};
  ASSERT_EQ(::lstat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(Inode(first_folder), st.st_ino);

  // Run after run: the same folder, and the newer picture dismisses the older.
  LingerRegistry first(first_folder, "x11-_7");
  const int listening = first.Register(100);
  ASSERT_GE(listening, 0);
  for (int run = 2; run <= 4; ++run) {
    SCOPED_TRACE(run);
    const int folder = OpenRegistryFolder(nullptr, parent, &why);
    ASSERT_GE(folder, 0) << why;
    EXPECT_EQ(Inode(folder), st.st_ino);
    LingerRegistry next(folder, "x11-_7");
    EXPECT_TRUE(next.DismissLingering(50)) << "the lingering picture was not found";
    const int told = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    EXPECT_GE(told, 0);
    if (told >= 0) ::close(told);
  }
  first.Unregister();
  ::close(listening);
}

// Two private folders (two runs that made one at the same moment): the one
// holding a registration is chosen, whatever its name.
TEST(RegistryFolder, OfTwoPrivateFoldersTheOneHoldingTheRegistryIsChosen) {
  const std::string parent = FreshDir("two_private");
  const std::string prefix = "urok-" + std::to_string(::geteuid());
  Squat(parent + "/" + prefix);
  const std::string empty = parent + "/" + prefix + "-aaaaaa";
  const std::string holding = parent + "/" + prefix + "-zzzzzz";
  ASSERT_EQ(::mkdir(empty.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(holding.c_str(), 0700), 0);
  std::string why;
  const int folder = OpenRegistryFolder(nullptr, parent, &why);
  ASSERT_GE(folder, 0) << why;
  struct stat st {};
  ASSERT_EQ(::stat(empty.c_str(), &st), 0);
  EXPECT_EQ(Inode(folder), st.st_ino) << "without registrations: the first by name";
  ::close(folder);

  std::string holding_why;
  LingerRegistry lingering(OpenRegistryFolder(holding.c_str(), parent, &holding_why), "x11-_8");
  const int listening = lingering.Register(100);
  ASSERT_GE(listening, 0) << holding_why;
  const int again = OpenRegistryFolder(nullptr, parent, &why);
  ASSERT_GE(again, 0) << why;
  ASSERT_EQ(::stat(holding.c_str(), &st), 0);
  EXPECT_EQ(Inode(again), st.st_ino);
  LingerRegistry next(again, "x11-_8");
  EXPECT_TRUE(next.DismissLingering(50));
  lingering.Unregister();
  ::close(listening);
}

// A second registration dismisses the first: its listener gets the
// connection (the word to go); without a listener nothing is dismissed.
TEST(LingerRegistry, ANewerRegistrationDismissesTheOlder) {
  const std::string dir = FreshDir("register");
  ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
  std::string why;
  LingerRegistry first(OpenRegistryFolder(dir.c_str(), dir, &why), "x11-_5");
  LingerRegistry second(OpenRegistryFolder(dir.c_str(), dir, &why), "x11-_5");
  LingerRegistry other_display(OpenRegistryFolder(dir.c_str(), dir, &why), "x11-_6");

  EXPECT_FALSE(second.DismissLingering(100)) << "nothing lingers yet";
  const int listening = first.Register(100);
  ASSERT_GE(listening, 0);
  EXPECT_FALSE(other_display.DismissLingering(100)) << "another display";
  EXPECT_FALSE(first.DismissLingering(100)) << "not itself";

  // The first does not end here (it is this process), so the wait for its
  // end runs out; what matters is that it was told.
  const int second_listening = second.Register(100);
  ASSERT_GE(second_listening, 0);
  const int told = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  EXPECT_GE(told, 0) << "the older registration was not told to go";
  EXPECT_TRUE(LingerRegistry::PeerIsSameUser(told));
  if (told >= 0) ::close(told);

  // The name is the second's now; the first leaving does not remove it.
  first.Unregister();
  EXPECT_TRUE(std::filesystem::exists(dir + "/" + second.name()));
  second.Unregister();
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + second.name()));
  ::close(listening);
  ::close(second_listening);
}

}  // namespace
}  // namespace urok::view
