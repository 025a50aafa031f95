/*
 * Tests how a program picks its message language, reads its arguments and builds its help text.
 * The command-line cases go through a small helper that fixes the program and the help, so they
 * differ only in arguments and language, and they compare the outcome's run flag, exit code and
 * two output texts without starting a process. The help tests look for exact fragments, including
 * blank lines and column padding, so a change of layout shows up here. The last test checks the
 * program table that the others take their descriptions from.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace urok {
namespace {

// The map is a by-value parameter, so the c_str() pointers handed out stay valid for the whole
// call. A missing name gives nullptr and an empty value gives "", which lets the cases tell unset
// from empty.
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
  // Ukrainian needs "uk" as the whole language part: the end of the value, '_' or '@' may follow,
  // another letter may not. A variable that is set decides even when it names neither language, so
  // LC_ALL=C gives English over a Ukrainian LANG.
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

constexpr ProgramHelp kHelp{.about_uk = "Тест.\n", .about_en = "A test.\n"};

// The arguments are views, so a string built at run time must outlive the call. The program
// infotest_a has to stay in the table, because the pointer found is dereferenced here.
CommandLineOutcome Read(std::vector<std::string_view> args, Language language = Language::kEnglish) {
  return ReadCommandLine(args, *FindProgram("infotest_a"), kHelp, language);
}

TEST(ReadCommandLine, NoArgumentRunsTheProgram) {
  EXPECT_TRUE(Read({}).run);
  // A lone "--" only ends the options; with nothing after it, the program runs as if started
  // without arguments.
  EXPECT_TRUE(Read({"--"}).run);
}

TEST(ReadCommandLine, HelpAndVersionPrintAndEndWithZero) {
  // The third case asks for both and expects the help text alone, although --version comes first.
  for (const auto& args : std::vector<std::vector<std::string_view>>{{"--help"}, {"-h"}, {"--version", "--help"}}) {
    const auto o = Read(args);
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, HelpText(*FindProgram("infotest_a"), kHelp, Language::kEnglish));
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
  // One '?' stands for one bad unit, not always for one byte: C2 9B is a single control character
  // and gives one, while FF and FE are each invalid and give two. The literal before "2J" is split
  // because the hex escape would otherwise swallow the 2, and "?" "?'" is split so that it cannot
  // form a trigraph.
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
  // The Ukrainian message has its own quotation marks, around both the argument and the command.
  const auto uk = Read({"-x"}, Language::kUkrainian);
  EXPECT_EQ(uk.err, "infotest_a: невідомий аргумент «-x»; див. «infotest_a --help»\n");
}

TEST(ReadCommandLine, ALongArgumentIsShortened) {
  const std::string long_arg(500, 'x');
  const auto o = Read({long_arg});
  EXPECT_EQ(o.code, kExitUsage);
  // With 60 characters kept the whole line is 120 bytes. This bound is needed beside the search
  // below, which would also match if more than 60 had been kept.
  EXPECT_LT(o.err.size(), 140u);
  EXPECT_NE(o.err.find(std::string(60, 'x') + "..."), std::string::npos);
}

// A program's own part of its help, as a program folder gives it.
constexpr HelpRow kKeys[] = {
    {"прізвище, Enter|surname, Enter", "прізвище", "the surname"},
    {"Enter", "далі", "go on"},
};
constexpr HelpRow kEditing[] = {{"Esc", "стерти рядок", "erase the line"}};

TEST(HelpText, PutsTheProgramsOwnPartBetweenItsDescriptionsParts) {
  const ProgramDescription& p = *FindProgram("infotest_a");
  const ProgramHelp help{.about_uk = "Про програму.\n", .about_en = "About it.\n", .keys = kKeys,
                         .editing_keys = kEditing};
  const std::string en = HelpText(p, help, Language::kEnglish);
  EXPECT_TRUE(en.starts_with("infotest_a - " + std::string(p.summary_en) + " (urok ")) << en;
  // Starting at the closing bracket of the version keeps the version number itself out of the
  // comparison.
  EXPECT_NE(en.find(")\n\nUsage: infotest_a\n       infotest_a --help | --version\n\nAbout it.\n"
                    "The program takes no other arguments"),
            std::string::npos)
      << en;
  // The label after the '|' is the English one, and "Enter", having no bar, is shown as it stands.
  // Labels are padded to 19 columns, and the editing row follows the others without a heading of
  // its own.
  EXPECT_NE(en.find("Keys:\n  surname, Enter     the surname\n  Enter              go on\n"
                    "  Esc                erase the line\n\nSettings (environment variables):\n"),
            std::string::npos)
      << en;
  const std::string uk = HelpText(p, help, Language::kUkrainian);
  // The padding counts characters, not bytes: this label has 15 characters in 23 bytes and still
  // gets four spaces to reach column 19.
  EXPECT_NE(uk.find("Клавіші:\n  прізвище, Enter    прізвище\n"), std::string::npos) << uk;
  EXPECT_NE(uk.find("\n\nПро програму.\nІнших аргументів"), std::string::npos) << uk;
}

TEST(HelpText, ExitCodesAndSettingsComeFromTheDescription) {
  const ProgramDescription& p = *FindProgram("infotest_a");
  const std::string en = HelpText(p, {.keys = kKeys}, Language::kEnglish);
  const std::size_t codes = en.find("\nExit codes:\n");
  ASSERT_NE(codes, std::string::npos) << en;
  std::string want;
  for (const ExitRow& row : p.exits) {
    // The code column is 7 wide: "255" gets four spaces, "128+N" two. A longer code would make the
    // unsigned subtraction wrap.
    std::string code = std::to_string(row.code) + (row.plus_signal ? "+N" : "");
    want += "  " + code + std::string(7 - code.size(), ' ') + std::string(row.en) + "\n";
  }
  // 13 is the length of "\nExit codes:\n", so the comparison starts at the first row and covers
  // order and spacing as well.
  EXPECT_EQ(en.substr(codes + 13, want.size()), want);
  EXPECT_NE(en.find("  255    ended by Ctrl-C"), std::string::npos) << en;
  EXPECT_NE(en.find("  128+N  ended by signal N"), std::string::npos) << en;
  for (const std::string_view setting : p.settings) {
    EXPECT_NE(en.find("\n  " + std::string(setting) + "="), std::string::npos) << setting;
  }
}

TEST(HelpText, AProgramWithOptionsShowsItsOwnUsageAndNoEmptySections) {
  // A copy, so that emptying the settings leaves the shared table as it is for the other tests.
  ProgramDescription p = *FindProgram("infotest_a");
  p.settings = {};
  const ProgramHelp help{.usage_uk = "Запуск: x [-y]\n", .usage_en = "Usage: x [-y]\n",
                         .about_uk = "Опції.\n", .about_en = "Options.\n"};
  const std::string en = HelpText(p, help, Language::kEnglish);
  // The program's own usage text replaces the standard one, and the sentence refusing other
  // arguments goes with it.
  EXPECT_NE(en.find(")\n\nUsage: x [-y]\n\nOptions.\n\nExit codes:\n"), std::string::npos) << en;
  EXPECT_EQ(en.find("takes no other arguments"), std::string::npos) << en;
  EXPECT_EQ(en.find("Keys:"), std::string::npos) << en;
  EXPECT_EQ(en.find("Settings"), std::string::npos) << en;
  const std::string uk = HelpText(p, help, Language::kUkrainian);
  EXPECT_NE(uk.find(")\n\nЗапуск: x [-y]\n\nОпції.\n\nКоди завершення:\n"), std::string::npos) << uk;
}

TEST(Programs, NamesAreUniqueAndEveryMenuEntryHasItsTexts) {
  std::vector<std::string_view> names;
  for (const ProgramDescription& p : Programs()) {
    SCOPED_TRACE(std::string(p.name));
    // Comparing addresses shows that the lookup returns this very entry and not another one of the
    // same name.
    EXPECT_EQ(FindProgram(p.name), &p);
    EXPECT_FALSE(p.summary_uk.empty());
    EXPECT_FALSE(p.summary_en.empty());
    EXPECT_FALSE(p.exits.empty());
    // Only programs offered in the menu need titles and descriptions; the summaries and exit codes
    // above are required of all.
    if (p.menu) {
      for (const std::string_view text : {p.title_uk, p.title_en, p.description_uk, p.description_en}) {
        EXPECT_FALSE(text.empty());
      }
    }
    names.push_back(p.name);
  }
  std::sort(names.begin(), names.end());
  // Sorting puts equal names side by side, so finding no equal neighbours proves there are no
  // duplicates.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(FindProgram("no-such-program"), nullptr);
}

}  // namespace
}  // namespace urok
