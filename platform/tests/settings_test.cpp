/*
 * Checks how Settings::Read turns environment variables into settings and error messages, without
 * changing the process's own environment. The tests hand a map to ReadFrom, which serves it as the
 * lookup function and returns the errors beside the settings, so both can be checked for one
 * reading. The shots tests also touch the real file system, since reading UROK_SHOTS creates the
 * folder.
 */
#include "platform/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/temp.h"

namespace urok {
namespace {

struct Read {
  std::vector<std::string> errors;
  Settings settings;
};

Read ReadFrom(const std::map<std::string, std::string>& env) {
  Read r;
  r.settings = Settings::Read(
      [&env](const char* name) -> const char* {
        // A missing name gives null, as getenv does, while a name set to "" gives an empty string,
        // so unset and empty stay two cases. The pointer reaches into env, which outlives the
        // call.
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      r.errors);
  return r;
}

TEST(Settings, DefaultsWhenUnsetOrEmpty) {
  for (const auto& env : {std::map<std::string, std::string>{},
                          std::map<std::string, std::string>{{"UROK_TEXT", ""}, {"UROK_GRAPHICS", ""},
                                                             {"UROK_AUDIO", ""}, {"UROK_SEED", ""},
                                                             {"UROK_FAST", ""}, {"UROK_SHOTS", ""},
                                                             {"UROK_FULLSCREEN", ""}}}) {
    const Read r = ReadFrom(env);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.settings.text, TextMode::kAuto);
    EXPECT_EQ(r.settings.graphics, GraphicsMode::kAuto);
    EXPECT_EQ(r.settings.audio, AudioMode::kAuto);
    EXPECT_FALSE(r.settings.seed.has_value());
    EXPECT_FALSE(r.settings.fast);
    EXPECT_FALSE(r.settings.fullscreen);
    EXPECT_TRUE(r.settings.shots_dir.empty());
  }
}

TEST(Settings, ValidValues) {
  const Read r = ReadFrom({{"UROK_TEXT", "dump"}, {"UROK_GRAPHICS", "png"}, {"UROK_AUDIO", "off"},
                           {"UROK_SEED", "4294967295"}, {"UROK_FAST", "1"}, {"NO_COLOR", "1"}});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.settings.text, TextMode::kDump);
  EXPECT_EQ(r.settings.graphics, GraphicsMode::kPng);
  EXPECT_EQ(r.settings.audio, AudioMode::kOff);
  EXPECT_EQ(r.settings.seed, 4294967295u);
  EXPECT_TRUE(r.settings.fast);
  EXPECT_TRUE(r.settings.no_color);
  // An empty optional never equals 0u, so this passes only if a seed of 0 counts as given.
  EXPECT_EQ(ReadFrom({{"UROK_SEED", "0"}}).settings.seed, 0u);
  EXPECT_EQ(ReadFrom({{"UROK_TEXT", "terminal"}}).settings.text, TextMode::kTerminal);
  EXPECT_EQ(ReadFrom({{"UROK_TEXT", "window"}}).settings.text, TextMode::kWindow);
  EXPECT_EQ(ReadFrom({{"UROK_GRAPHICS", "off"}}).settings.graphics, GraphicsMode::kOff);
  EXPECT_FALSE(ReadFrom({{"UROK_FAST", "0"}}).settings.fast);
  EXPECT_TRUE(ReadFrom({{"UROK_FULLSCREEN", "1"}}).settings.fullscreen);
  EXPECT_FALSE(ReadFrom({{"UROK_FULLSCREEN", "0"}}).settings.fullscreen);
}

// Each invalid value is refused with a message that names the variable; none
// is silently replaced by a default or wrapped into range.
TEST(Settings, InvalidValuesAreRefused) {
  // The seeds probe the 32-bit edge: 4294967296 is one past the largest, and 4294967301 would come
  // out as 5 if wrapped. 99999999999999999999 does not fit in 64 bits either.
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"UROK_SEED", "abc"},      {"UROK_SEED", "99999999999999999999"}, {"UROK_SEED", "4294967296"},
      {"UROK_SEED", "4294967301"}, {"UROK_SEED", "-1"},                 {"UROK_SEED", "+5"},
      {"UROK_SEED", " 5"},       {"UROK_SEED", "5 "},                   {"UROK_SEED", "0x10"},
      {"UROK_SEED", "1.5"},      {"UROK_TEXT", "bogus"},                {"UROK_TEXT", "Dump"},
      {"UROK_GRAPHICS", "bogus"}, {"UROK_GRAPHICS", "x11"},             {"UROK_AUDIO", "bogus"},
      {"UROK_FAST", "yes"},      {"UROK_FAST", "2"},                    {"UROK_FULLSCREEN", "yes"},
      {"UROK_FULLSCREEN", "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const Read r = ReadFrom({{c.name, c.value}});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(c.name), std::string::npos) << r.errors[0];
    EXPECT_FALSE(r.settings.seed.has_value());
  }
  // Every invalid setting is reported, not just the first.
  EXPECT_EQ(ReadFrom({{"UROK_TEXT", "x"}, {"UROK_AUDIO", "y"}, {"UROK_SEED", "z"}}).errors.size(), 3u);
}

TEST(Settings, MessagesShowNoControlBytes) {
  // ESC and BEL frame a terminal title sequence; echoed raw, the message would act on the terminal
  // that shows it.
  const Read r = ReadFrom({{"UROK_TEXT", "\x1b]0;owned\x07"}});
  ASSERT_EQ(r.errors.size(), 1u);
  // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would be negative there and
  // fail the check.
  for (const char c : r.errors[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}

// Gives each test its own temporary folder. root_ is initialised from temp_, so temp_ must be
// declared first.
class ShotsFolder : public ::testing::Test {
 protected:
  urok::testing::TempDir temp_{"urok_settings_test"};
  std::string root_ = temp_.path();
};

TEST_F(ShotsFolder, IsCreatedWhenMissing) {
  const std::string dir = root_ + "/a/b";
  const Read r = ReadFrom({{"UROK_SHOTS", dir}});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(r.settings.shots_dir, dir);
}

TEST_F(ShotsFolder, ThatCannotBeMadeIsRefused) {
  const std::string file = root_ + "/plain";
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // loop.
  std::ofstream(file) << "x";
  // A plain file in the folder's place, one in its parent's place, and /proc, where even root
  // cannot make a folder.
  for (const std::string& dir : {file, file + "/sub", std::string("/proc/urok-shots")}) {
    SCOPED_TRACE(dir);
    const Read r = ReadFrom({{"UROK_SHOTS", dir}});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("UROK_SHOTS"), std::string::npos);
  }
}

}  // namespace
}  // namespace urok
