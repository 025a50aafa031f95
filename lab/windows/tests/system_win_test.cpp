// urok-lab's Windows calls (system_win.cpp, append_file_win.cpp), run under
// Wine on the build machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "lab/server/append_file.h"
#include "lab/server/system.h"
#include "testing/temp.h"

namespace urok::lab {
namespace {

using urok::testing::TempDir;

// Binary mode shows line ends as they are on disk. A file that cannot be opened reads as "".
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A folder that is already there counts as success, so the call can be repeated at each start.
// Only the last folder is made: with its parent missing, the call fails.
TEST(WindowsSystem, PrivateFolderMadeOnceAndAFileIsNoFolder) {
  TempDir dir("urok_win");
  std::string error;
  EXPECT_TRUE(MakePrivateFolder(dir / "state", error)) << error;
  EXPECT_TRUE(MakePrivateFolder(dir / "state", error)) << error;
  std::ofstream(dir / "plain", std::ios::binary) << "x";
  EXPECT_FALSE(MakePrivateFolder(dir / "plain", error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  EXPECT_FALSE(MakePrivateFolder(dir / "missing/state", error));
}

// The second write must fail and leave the first contents whole, so a value once stored there
// cannot be replaced by a later call.
TEST(WindowsSystem, PrivateFileIsWrittenOnceAndNeverOverwritten) {
  TempDir dir("urok_win");
  std::string error;
  ASSERT_TRUE(WritePrivateFile(dir / "token", "0123abcd\n", error)) << error;
  EXPECT_EQ(Slurp(dir / "token"), "0123abcd\n");
  EXPECT_FALSE(WritePrivateFile(dir / "token", "other\n", error));
  EXPECT_EQ(Slurp(dir / "token"), "0123abcd\n");
}

// Whatever the machine's adapters are: IPv4 addresses in dotted form, the
// loopback left out.
TEST(WindowsSystem, LanAddressesAreDottedAndNotLoopback) {
  // This checks the form only: one to three digits in each part, with no upper limit of 255. A
  // machine with no addresses passes, as the loop then has nothing to check.
  const std::regex dotted(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}))");
  for (const std::string& address : LanAddresses()) {
    EXPECT_TRUE(std::regex_match(address, dotted)) << address;
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
  }
}

// Open cuts the file back to just after its last \n, so the unfinished {"b": goes and the next
// record starts on a fresh line. The Slurp right after Open shows that the cut does not wait for
// the first Append.
TEST(WindowsAppendFile, AppendsAtTheEndAndCutsATornLastLine) {
  TempDir dir("urok_win");
  const std::string path = dir / "log.jsonl";
  std::ofstream(path, std::ios::binary) << "{\"a\":1}\n{\"b\":";
  AppendFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  EXPECT_EQ(Slurp(path), "{\"a\":1}\n");
  ASSERT_TRUE(file.Append("{\"c\":3}\n"));
  ASSERT_TRUE(file.Append("{\"d\":4}\n"));
  EXPECT_TRUE(file.Sync());
  // The file is read while still open for appending, so its handle has to let others read.
  EXPECT_EQ(Slurp(path), "{\"a\":1}\n{\"c\":3}\n{\"d\":4}\n");
  file.Close();
  EXPECT_FALSE(file.is_open());
  // Opened again: a whole last line is kept as it is.
  ASSERT_TRUE(file.Open(path, error)) << error;
  ASSERT_TRUE(file.Append("{\"e\":5}\n"));
  file.Close();
  EXPECT_EQ(Slurp(path), "{\"a\":1}\n{\"c\":3}\n{\"d\":4}\n{\"e\":5}\n");
}

// With no \n anywhere there is no whole line to keep, so the cut goes back to length zero. Open
// still succeeds.
TEST(WindowsAppendFile, AFileWithoutAnyLineEndIsEmptied) {
  TempDir dir("urok_win");
  const std::string path = dir / "log.jsonl";
  std::ofstream(path, std::ios::binary) << "{\"torn";
  AppendFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  file.Close();
  EXPECT_EQ(Slurp(path), "");
}

// A failed Open has to give a reason and leave the object closed.
TEST(WindowsAppendFile, AFolderInItsPlaceIsRefused) {
  TempDir dir("urok_win");
  ASSERT_TRUE(CreateDirectoryA((dir / "log.jsonl").c_str(), nullptr));
  AppendFile file;
  std::string error;
  EXPECT_FALSE(file.Open(dir / "log.jsonl", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(file.is_open());
}

}  // namespace
}  // namespace urok::lab
