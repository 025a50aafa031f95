// Every program's --help as its main prints it: the description from the list
// of programs with the help of the program's own folder.
#include <gtest/gtest.h>

#include <string>

#include "pedtest/help.h"
#include "pictures/help.h"
#include "platform/command_line.h"
#include "report/help.h"
#include "testrunner/help.h"
#include "ticketdraw/help.h"
#include "urok_programs.h"

namespace urok {
namespace {

// The help each main hands to the command line, by the code that runs it.
const ProgramHelp& HelpOf(const ProgramDescription& program) {
  // There is no default case, so a compiler that checks switches over enums can point out a family
  // added without its help.
  switch (program.family) {
    case ProgramFamily::kInformaticsTest:
      return kInformaticsTestHelp;
    case ProgramFamily::kPedagogyTest:
      return pedagogy::kPedtestHelp;
    case ProgramFamily::kTicketDraw:
      return ticketdraw::kHelp;
    case ProgramFamily::kPcPicture:
      return kPcPictureHelp;
    case ProgramFamily::kRings:
      return kRingsHelp;
    case ProgramFamily::kReport:
      return report::kHelp;
  }
  // Reached only when a family matches no case. The test is marked failed, but a reference must
  // still be returned, so the empty help is static and outlives the call.
  ADD_FAILURE() << "no help for " << program.name;
  static constexpr ProgramHelp kNone{};
  return kNone;
}

// Qualified, the call reaches the three-argument function in urok rather than this shorthand of
// the same name.
std::string HelpText(const ProgramDescription& program, Language language) {
  return urok::HelpText(program, HelpOf(program), language);
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The Ukrainian і
// is D1 96: D1 counts, 96 does not, so it takes one column.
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
        // Must be fatal: with npos, end + 1 would wrap to 0 and the loop would start over from the
        // first line without end.
        ASSERT_NE(end, std::string::npos) << "help does not end with a line end";
        const std::string_view line(help.data() + start, end - start);
        EXPECT_LE(Columns(line), 79u) << line;
        EXPECT_FALSE(line.ends_with(" ")) << "trailing blank: " << line;
        start = end + 1;
      }
      for (const std::string_view setting : p.settings) {
        // The two blanks before and the equals sign after tie the match to a settings row, so a
        // setting merely mentioned in a sentence does not pass.
        EXPECT_NE(help.find("  " + std::string(setting) + "="), std::string::npos) << setting;
      }
      if (p.family != ProgramFamily::kReport) {
        EXPECT_NE(help.find("255"), std::string::npos);
        // Ukrainian text uses the Ukrainian і, not the Latin i of the screens.
        if (uk) {
          // The letter searched for is Cyrillic and looks just like the Latin one; retyped in
          // Latin, the check would lose its meaning.
          EXPECT_NE(help.find("і"), std::string::npos);
        }
      }
    }
  }
}

TEST(HelpText, SettingsFollowWhatEachProgramReads) {
  // Looks for a settings row in the English help only. The program name must be one that
  // FindProgram knows, because its result is dereferenced.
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

// The report's exit codes are the ones its main ends with.
TEST(HelpText, TheReportListsTheCodesItEndsWith) {
  const std::string help = HelpText(*FindProgram("urok-results"), Language::kEnglish);
  for (const int code : {kExitSuccess, kExitUsage, kExitNoInput, kExitCantCreate}) {
    // The line end and blanks around the number make it match only as a whole code at the start of
    // a row: 2 is not found inside 255.
    EXPECT_NE(help.find("\n  " + std::to_string(code) + " "), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace urok
