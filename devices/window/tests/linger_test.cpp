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

  // A fallback someone opened up (or planted) is not used.
  ASSERT_EQ(::chmod(fallback.c_str(), 0755), 0);
  EXPECT_LT(OpenRegistryFolder(nullptr, fallback_parent, &why), 0);
  EXPECT_NE(why.find("not a private folder"), std::string::npos) << why;
  ASSERT_EQ(::rmdir(fallback.c_str()), 0);
  ASSERT_EQ(::symlink(private_dir.c_str(), fallback.c_str()), 0);
  EXPECT_LT(OpenRegistryFolder(nullptr, fallback_parent, &why), 0);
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
