// The command line of every urok program. The programs take no arguments for
// their work; like any Debian command they answer --help and --version, and
// refuse any other argument before they start anything.
//
// Each main calls HandleCommandLine first, with the program's name in the
// table of program descriptions below; urok-results, which has options of
// its own, uses the pieces (PrintHelp, PrintVersion) from its own parser.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace urok {

// Exit code for a command line a program cannot use.
inline constexpr int kExitUsage = 64;

enum class ProgramKind {
  kInformaticsTest,  // infotest_a ... infotest_2002
  kPedagogyTest,     // pedtest
  kTicketDraw,       // ticketdraw
  kPcPicture,        // pcpicture
  kRings,            // rings
  kReport,           // urok-results
};

// One installed program, as --help, the manual pages and the menu describe it.
struct ProgramDescription {
  std::string_view name;
  ProgramKind kind;
  std::string_view summary_uk;  // one line, no full stop
  std::string_view summary_en;
};

// Every installed program, in the order the suite lists them.
std::span<const ProgramDescription> Programs();
// The description of `name`, or nullptr.
const ProgramDescription* FindProgram(std::string_view name);

// The UROK_* settings a program reads, by name, in the order --help lists
// them (for tests and the manual pages).
std::span<const std::string_view> SettingsOf(ProgramKind kind);

enum class Language { kUkrainian, kEnglish };

// The language of the messages: Ukrainian when the locale for messages starts
// with "uk" (the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, as the C library chooses), English otherwise.
Language MessageLanguage(const Settings::Lookup& lookup);
Language MessageLanguageFromEnvironment();

// `urok VERSION` and a line end: one version for the whole suite.
std::string VersionText();
// What the program is, how it is started, its keys, its settings and its exit
// codes, in UTF-8, lines of at most 79 columns.
std::string HelpText(const ProgramDescription& program, Language language);

// What a command line asks for: to run the program, or to print something
// and end with `code`.
struct CommandLineOutcome {
  bool run = true;
  int code = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// Reads the arguments after the program's name. No argument: the program
// runs. Only --help (or -h) and --version are understood, and `--` alone is
// ignored; anything else is refused with one line naming it and pointing to
// --help (exit 64), before --help or --version is looked at.
CommandLineOutcome ReadCommandLine(std::span<const std::string_view> args, const ProgramDescription& program,
                                   Language language);

// Writes `text` to standard output. Returns 0, or 74 after saying on standard
// error that the output was lost.
int PrintToStdout(std::string_view program, std::string_view text);
// --help and --version of `program`, printed; the exit code to end with.
int PrintHelp(const ProgramDescription& program);
int PrintVersion(std::string_view program);

// Called first in a program's main. Returns when the program is to run;
// otherwise prints what was asked (or the error) and ends the process with
// its exit code. `program` must be in the table.
void HandleCommandLine(int argc, char** argv, std::string_view program);

}  // namespace urok
