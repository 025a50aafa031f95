#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace urok {
namespace {

Language LanguageOf(std::map<std::string, std::string> env) {
  return MessageLanguage([&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(MessageLanguage, FollowsTheLocaleTheLibraryWouldUse) {
  struct Case {
    std::map<std::string, std::string> env;
    Language want;
  };
  const Case cases[] = {
      {{}, Language::kEnglish},
      {{{"LANG", "uk_UA.UTF-8"}}, Language::kUkrainian},
      {{{"LANG", "uk"}}, Language::kUkrainian},
      {{{"LANG", "uk@latin"}}, Language::kUkrainian},
      {{{"LANG", "en_US.UTF-8"}}, Language::kEnglish},
      {{{"LANG", "ukr"}}, Language::kEnglish},  // not the language code uk
      {{{"LANG", "C.UTF-8"}}, Language::kEnglish},
      // LC_ALL wins over everything, LC_MESSAGES over LANG; empty means unset.
      {{{"LC_ALL", "C"}, {"LANG", "uk_UA.UTF-8"}}, Language::kEnglish},
      {{{"LC_ALL", "uk_UA.UTF-8"}, {"LANG", "C"}}, Language::kUkrainian},
      {{{"LC_MESSAGES", "uk_UA.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, Language::kUkrainian},
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "uk_UA.UTF-8"}}, Language::kEnglish},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "uk_UA.UTF-8"}}, Language::kUkrainian},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(LanguageOf(c.env), c.want) << shown;
  }
}

CommandLineOutcome Read(std::vector<std::string_view> args, Language language = Language::kEnglish) {
  return ReadCommandLine(args, *FindProgram("infotest_a"), language);
}

TEST(ReadCommandLine, NoArgumentRunsTheProgram) {
  EXPECT_TRUE(Read({}).run);
  EXPECT_TRUE(Read({"--"}).run);
}

TEST(ReadCommandLine, HelpAndVersionPrintAndEndWithZero) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{{"--help"}, {"-h"}, {"--version", "--help"}}) {
    const auto o = Read(args);
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, HelpText(*FindProgram("infotest_a"), Language::kEnglish));
    EXPECT_EQ(o.err, "");
  }
  const auto o = Read({"--version"});
  EXPECT_FALSE(o.run);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, VersionText());
  EXPECT_TRUE(o.out.starts_with("urok ")) << o.out;
}

TEST(ReadCommandLine, AnyOtherArgumentIsRefusedWithOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view shown;
  };
  const Case cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"answers.txt"}, "'answers.txt'"},
      {{""}, "''"},
      {{"-"}, "'-'"},
      {{"--help=1"}, "'--help=1'"},
      {{"--HELP"}, "'--HELP'"},
      // Refused even next to --help: nothing the user typed is ignored.
      {{"--help", "extra"}, "'extra'"},
      {{"--", "x"}, "'x'"},
      // Control characters and broken UTF-8 never reach the terminal.
      {{"\x1b]0;title\x07"}, "'?]0;title?'"},
      {{"a\xc2\x9b" "2J"}, "'a?2J'"},
      {{"\xff\xfe"}, "'?" "?'"},
      {{"прізвище"}, "'прізвище'"},
  };
  for (const Case& c : cases) {
    const auto o = Read(c.args);
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.code, kExitUsage);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "infotest_a: unknown argument " + std::string(c.shown) + "; see 'infotest_a --help'\n");
  }
  const auto uk = Read({"-x"}, Language::kUkrainian);
  EXPECT_EQ(uk.err, "infotest_a: невідомий аргумент «-x»; див. «infotest_a --help»\n");
}

TEST(ReadCommandLine, ALongArgumentIsShortened) {
  const std::string long_arg(500, 'x');
  const auto o = Read({long_arg});
  EXPECT_EQ(o.code, kExitUsage);
  EXPECT_LT(o.err.size(), 140u);
  EXPECT_NE(o.err.find(std::string(60, 'x') + "..."), std::string::npos);
}

std::size_t Columns(std::string_view line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(HelpText, EveryProgramInBothLanguagesFitsATerminalAndNamesItsSettings) {
  for (const ProgramDescription& p : Programs()) {
    for (const Language language : {Language::kUkrainian, Language::kEnglish}) {
      const std::string help = HelpText(p, language);
      const bool uk = language == Language::kUkrainian;
      SCOPED_TRACE(std::string(p.name) + (uk ? " uk" : " en"));
      EXPECT_TRUE(help.starts_with(std::string(p.name) + " - " +
                                   std::string(uk ? p.summary_uk : p.summary_en)));
      EXPECT_NE(help.find("--version"), std::string::npos);
      EXPECT_NE(help.find(uk ? "Коди завершення:" : "Exit codes:"), std::string::npos);
      EXPECT_NE(help.find("64 "), std::string::npos);
      EXPECT_NE(help.find("urok(7)"), std::string::npos);
      std::size_t start = 0;
      while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "help does not end with a line end";
        const std::string_view line(help.data() + start, end - start);
        EXPECT_LE(Columns(line), 79u) << line;
        EXPECT_FALSE(line.ends_with(" ")) << "trailing blank: " << line;
        start = end + 1;
      }
      for (const std::string_view setting : SettingsOf(p.kind)) {
        EXPECT_NE(help.find("  " + std::string(setting) + "="), std::string::npos) << setting;
      }
      if (p.kind != ProgramKind::kReport) {
        EXPECT_NE(help.find("255"), std::string::npos);
        // Ukrainian text uses the Ukrainian і, not the Latin i of the screens.
        if (uk) {
          EXPECT_NE(help.find("і"), std::string::npos);
        }
      }
    }
  }
}

TEST(HelpText, SettingsFollowWhatEachProgramReads) {
  auto has = [](std::string_view program, std::string_view setting) {
    return HelpText(*FindProgram(program), Language::kEnglish).find("  " + std::string(setting) + "=") !=
           std::string::npos;
  };
  EXPECT_TRUE(has("ticketdraw", "UROK_SEED"));
  EXPECT_TRUE(has("ticketdraw", "UROK_AUDIO"));
  EXPECT_FALSE(has("infotest_a", "UROK_SEED"));
  EXPECT_FALSE(has("infotest_a", "UROK_GRAPHICS"));
  EXPECT_TRUE(has("pedtest", "UROK_RESULTS"));
  EXPECT_TRUE(has("rings", "UROK_GRAPHICS"));
  EXPECT_FALSE(has("rings", "UROK_RESULTS"));
}

}  // namespace
}  // namespace urok
