// The command line of every urok program. The programs take no arguments for
// their work; like any Debian command they answer --help and --version, and
// refuse any other argument before they start anything.
//
// Each main calls HandleCommandLine first, with the program's name in the
// table of program descriptions below and the help of its own folder;
// urok-results, which has options of its own, uses the pieces (PrintHelp,
// PrintVersion) from its own parser.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/exit.h"
#include "platform/settings.h"

namespace urok {

// What a program shows first.
enum class ProgramKind { kText, kGraphics };
// The code that runs a program: one family per main. Its values come with
// the table of programs, urok_programs.h, which the build writes from the
// list of programs (programs.cmake).
enum class ProgramFamily : int;

// An exit code as --help lists it: the code, or CODE+N when `plus_signal`.
struct ExitRow {
  int code;
  bool plus_signal;
  std::string_view uk;
  std::string_view en;
};

// One installed program, as --help, the manual pages and the menu describe it.
struct ProgramDescription {
  std::string_view name;
  ProgramKind kind;
  ProgramFamily family;
  std::string_view title_uk;  // in the menu and on the web page
  std::string_view title_en;
  std::string_view summary_uk;  // the first line of --help; one line, no full stop
  std::string_view summary_en;
  std::string_view description_uk;  // one line under the title in the menu
  std::string_view description_en;
  bool menu;  // has a menu entry and a place on the web page (not a command for a terminal)
  std::span<const std::string_view> settings;  // the UROK_* settings it reads, as --help lists them
  std::span<const ExitRow> exits;              // its exit codes, as --help lists them
};

// Every installed program, in the order the suite lists them.
std::span<const ProgramDescription> Programs();
// The description of `name`, or nullptr.
const ProgramDescription* FindProgram(std::string_view name);

// A line of a help table: the key or setting, then its meaning in each
// language, which is wrapped to the line width with its next lines under the
// first. `what` may differ by language: "прізвище, Enter|surname, Enter".
struct HelpRow {
  std::string_view what;
  std::string_view uk;
  std::string_view en;
};

// What only the program itself knows for its --help; each program's folder
// has its own. The rest (the first line, the settings, the exit codes) comes
// from the program's description.
struct ProgramHelp {
  // For a program with options of its own: its usage lines, each ending in a
  // line end, in place of the usage of a program that takes no arguments.
  std::string_view usage_uk{};
  std::string_view usage_en{};
  // What the program does (and its options): lines ending in a line end.
  std::string_view about_uk{};
  std::string_view about_en{};
  // Its keys, then the line editor's for a program that reads typed lines.
  std::span<const HelpRow> keys{};
  std::span<const HelpRow> editing_keys{};
};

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
std::string HelpText(const ProgramDescription& program, const ProgramHelp& help, Language language);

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
                                   const ProgramHelp& help, Language language);

// Writes `text` to standard output. Returns 0, or 74 after saying on standard
// error that the output was lost.
int PrintToStdout(std::string_view program, std::string_view text);
// --help and --version of `program`, printed; the exit code to end with.
int PrintHelp(const ProgramDescription& program, const ProgramHelp& help);
int PrintVersion(std::string_view program);

// Called first in a program's main. Returns when the program is to run;
// otherwise prints what was asked (or the error) and ends the process with
// its exit code. `program` must be in the table.
void HandleCommandLine(int argc, char** argv, std::string_view program, const ProgramHelp& help);

}  // namespace urok
