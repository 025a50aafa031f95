/*
 * Turns a program's arguments into either a plain return or some text and an exit code.
 * HandleCommandLine finds the description, gathers argv into views and passes them to
 * ReadCommandLine, which prints nothing itself: it fills a CommandLineOutcome, which
 * HandleCommandLine then writes out before it exits. HelpText joins the description, the caller's
 * ProgramHelp and the settings table here, with AppendTable laying out the rows. PrintHelp and
 * PrintVersion use the same text builders without reading arguments, and return the code instead
 * of exiting.
 */
#include "platform/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exit.h"
#include "urok_programs.h"
#include "urok_version.h"

namespace urok {
namespace {

using namespace std::string_view_literals;

// The settings, as --help explains them; each program lists those it reads.
constexpr HelpRow kSettingRows[] = {
    {"UROK_TEXT=terminal|window|dump", "де показати текстовий екран: термінал, вікно або без екрана (рядки зі стандартного входу, для сценаріїв)",
     "where the text screen is shown: a terminal, a window, or headless (lines from standard input, for scripts)"},
    {"UROK_GRAPHICS=window|png|off", "графіка у вікні, лише у знімках PNG або без графіки",
     "graphics in a window, only as PNG shots, or none"},
    {"UROK_FULLSCREEN=1", "вікно на весь екран", "the window fills the whole screen"},
    {"UROK_AUDIO=sdl|off", "звук динаміка або тиша", "speaker tones, or silence"},
    {"UROK_RESULTS=FILE|URL", "дописувати кожен результат до журналу (CSV) або надсилати відповіді на урок (http://)",
     "append every result to this journal (CSV), or send the answers to a lab sitting (http://)"},
    {"UROK_SHOTS=DIR", "зберігати знімок кожного екрана в цій теці",
     "save a shot of every screen in this folder"},
    {"UROK_FAST=1", "без пауз (перевірки, показ)", "no pauses (tests, demonstrations)"},
    {"UROK_SEED=NUMBER", "незмінне зерно жеребкування (перевірки)", "a fixed seed for the draw (tests)"},
    {"NO_COLOR=1", "без кольорів у терміналі", "no colours in the terminal"},
};

// Appends one row of a two-column table: `what` from column 3, `meaning` from
// column 3 + `width` (on a line of its own when `what` is longer), wrapped at
// word boundaries to stay within 79 columns.
void AppendTable(std::string& out, std::string_view what, std::string_view meaning, std::size_t width) {
  constexpr std::size_t kIndent = 2;
  constexpr std::size_t kLineWidth = 79;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte Cyrillic
  // letter takes one column: "Клавіші" is 14 bytes but 7 columns. With size() the Ukrainian rows
  // would get too little padding and wrap too early.
  const auto columns = [](std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  out.append(kIndent, ' ');
  out += what;
  const std::size_t what_columns = columns(what);
  // The +1 keeps at least one space between the columns: with a width of 7, six columns still fit
  // beside the meaning, while seven push it to the next line.
  if (what_columns + 1 > width) {
    out += '\n';
    out.append(kIndent + width, ' ');
  } else {
    out.append(width - what_columns, ' ');
  }
  std::size_t used = kIndent + width;
  bool first = true;
  std::size_t start = 0;
  while (start < meaning.size()) {
    std::size_t end = meaning.find(' ', start);
    if (end == std::string_view::npos) end = meaning.size();
    const std::string_view word = meaning.substr(start, end - start);
    const std::size_t word_columns = columns(word);
    // The space before the word counts too: at 70 used columns a word of 8 ends exactly at 79 and
    // stays, one of 9 wraps. The first word of a line is exempt, so a word wider than the column
    // runs over instead of leaving an empty line before it.
    if (!first && used + 1 + word_columns > kLineWidth) {
      out += '\n';
      out.append(kIndent + width, ' ');
      used = kIndent + width;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++used;
    }
    out += word;
    used += word_columns;
    first = false;
    // Steps over the space; after the last word this is size() + 1, which ends the loop.
    start = end + 1;
  }
  out += '\n';
}

// A key's name in one language: "прізвище, Enter|surname, Enter".
std::string_view Pick(std::string_view both, Language language) {
  // Text without a bar serves both languages whole. The result is a view into `both`, so it lives
  // no longer than that text.
  const std::size_t bar = both.find('|');
  if (bar == std::string_view::npos) return both;
  return language == Language::kUkrainian ? both.substr(0, bar) : both.substr(bar + 1);
}

// The argument as an error message may show it: valid UTF-8 with control
// characters (C0, DEL, C1) and broken sequences as '?', at most 60 characters,
// so that an argument cannot send escape sequences to the terminal.
std::string Shown(std::string_view arg) {
  std::string out;
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < arg.size()) {
    if (++shown > 60) {
      out += "...";
      break;
    }
    const auto b = static_cast<unsigned char>(arg[i]);
    // The lead byte announces the length of the sequence; 0 marks a byte that cannot start one.
    // For "ї" (D1 97) the length is 2, cp starts as 0x11, and the loop below shifts in 0x17 to
    // give U+0457.
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length != 0 && i + length <= arg.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(arg[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The least code point each length may encode, indexed by length, so that overlong forms are
    // refused: C0 AF decodes to 0x2F, below 0x80, and is shown as '?'.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && cp >= kLeast[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp >= 0x20 &&
            !(cp >= 0x7F && cp <= 0x9F);
    if (valid) {
      out += arg.substr(i, length);
      i += length;
    } else {
      out += '?';
      // A complete but refused sequence becomes one '?', as C2 85 (a C1 control) does. A byte that
      // starts nothing, or a sequence cut off by the end, advances by one byte only, so `i` never
      // passes the end.
      i += length == 0 || i + length > arg.size() ? 1 : length;
    }
  }
  return out;
}

}  // namespace

std::span<const ProgramDescription> Programs() { return kProgramTable; }

const ProgramDescription* FindProgram(std::string_view name) {
  for (const auto& p : kProgramTable) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

Language MessageLanguage(const Settings::Lookup& lookup) {
  // The first variable with a value decides alone, even against a later one: LC_ALL=C with
  // LANG=uk_UA.UTF-8 gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view v(value);
    // After "uk" the name must end or go on with a territory, charset or modifier mark, so a
    // longer language name is not taken for Ukrainian. The size test comes first because v[2] must
    // not be read when there are only two characters.
    const bool uk = v.starts_with("uk") && (v.size() == 2 || v[2] == '_' || v[2] == '.' || v[2] == '@');
    return uk ? Language::kUkrainian : Language::kEnglish;
  }
  return Language::kEnglish;
}

Language MessageLanguageFromEnvironment() {
  return MessageLanguage([](const char* name) { return std::getenv(name); });
}

std::string VersionText() { return std::string("urok ") + UROK_VERSION + "\n"; }

std::string HelpText(const ProgramDescription& program, const ProgramHelp& help, Language language) {
  const bool uk = language == Language::kUkrainian;
  const std::string name(program.name);
  std::string out = name + " - " + std::string(uk ? program.summary_uk : program.summary_en) + " (urok " +
                    UROK_VERSION + ")\n\n";
  // usage_uk decides for both languages: a program that fills it must fill usage_en as well, or
  // its English help has no usage lines.
  const bool options = !help.usage_uk.empty();
  if (options) {
    out += uk ? help.usage_uk : help.usage_en;
  } else if (uk) {
    out += "Запуск: " + name + "\n        " + name + " --help | --version\n";
  } else {
    out += "Usage: " + name + "\n       " + name + " --help | --version\n";
  }
  out += '\n';
  out += uk ? help.about_uk : help.about_en;
  if (!options) {
    out += uk ? "Інших аргументів програма не приймає: налаштування задають змінні оточення.\n\n"
              : "The program takes no other arguments: settings come from environment\nvariables.\n\n";
  }

  // The editing keys continue the same table without a heading, so they appear only when `keys`
  // has rows.
  if (!help.keys.empty()) {
    constexpr std::size_t kKeyWidth = 19;
    out += uk ? "Клавіші:\n" : "Keys:\n";
    for (const HelpRow& row : help.keys) {
      AppendTable(out, Pick(row.what, language), uk ? row.uk : row.en, kKeyWidth);
    }
    for (const HelpRow& row : help.editing_keys) {
      AppendTable(out, Pick(row.what, language), uk ? row.uk : row.en, kKeyWidth);
    }
  }

  if (!program.settings.empty()) {
    out += uk ? "\nНалаштування (змінні оточення):\n" : "\nSettings (environment variables):\n";
    for (const std::string_view setting : program.settings) {
      for (const HelpRow& row : kSettingRows) {
        const std::string_view what = row.what;
        // Matches the name before '=', so "UROK_FAST" finds the row "UROK_FAST=1". The order is
        // that of the program's own list, and a name without a row here prints nothing.
        if (what.substr(0, what.find('=')) != setting) continue;
        out += "  ";
        out += what;
        out += '\n';
        AppendTable(out, "", uk ? row.uk : row.en, 4);
      }
    }
  }

  constexpr std::size_t kCodeWidth = 7;
  out += uk ? "\nКоди завершення:\n" : "\nExit codes:\n";
  for (const ExitRow& row : program.exits) {
    // Code 128 with plus_signal gives "128+N", five columns, padded with two spaces to the width
    // of 7.
    const std::string code = std::to_string(row.code) + (row.plus_signal ? "+N" : "");
    AppendTable(out, code, uk ? row.uk : row.en, kCodeWidth);
  }

  out += uk ? "\nДив. також: urok(7); посібник учителя teacher-guide.uk.md у теці\n"
              "документації urok (/usr/share/doc/urok).\n"
            : "\nSee also: urok(7); the teacher's guide teacher-guide.en.md in the urok\n"
              "documentation folder (/usr/share/doc/urok).\n";
  return out;
}

CommandLineOutcome ReadCommandLine(std::span<const std::string_view> args, const ProgramDescription& program,
                                   const ProgramHelp& help, Language language) {
  CommandLineOutcome outcome;
  bool wants_help = false;
  bool version = false;
  // The loop only notes --help and --version, so a bad argument after them still wins: `--help x`
  // ends with kExitUsage and prints no help. `--` does not end the options either; `-- --help`
  // prints the help.
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      wants_help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg != "--") {
      const std::string name(program.name);
      outcome.run = false;
      outcome.code = kExitUsage;
      outcome.err = language == Language::kUkrainian
                        ? name + ": невідомий аргумент «" + Shown(arg) + "»; див. «" + name + " --help»\n"
                        : name + ": unknown argument '" + Shown(arg) + "'; see '" + name + " --help'\n";
      return outcome;
    }
  }
  // Help comes before the version when both are given, whatever their order.
  if (wants_help) {
    outcome.run = false;
    outcome.out = HelpText(program, help, language);
  } else if (version) {
    outcome.run = false;
    outcome.out = VersionText();
  }
  return outcome;
}

int PrintToStdout(std::string_view program, std::string_view text) {
  // Cleared so that an old error is not named as the cause; if it is still 0 after a failure, the
  // message says "write error".
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only have filled the buffer, so a full disk can first show up in this flush.
  if (std::fflush(stdout) == 0 && written) return 0;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(program.size()),
               program.data(), error ? std::strerror(error) : "write error");
  return kExitOutputFailed;
}

int PrintHelp(const ProgramDescription& program, const ProgramHelp& help) {
  return PrintToStdout(program.name, HelpText(program, help, MessageLanguageFromEnvironment()));
}

int PrintVersion(std::string_view program) { return PrintToStdout(program, VersionText()); }

void HandleCommandLine(int argc, char** argv, std::string_view program, const ProgramHelp& help) {
  const ProgramDescription* description = FindProgram(program);
  if (description == nullptr) {
    std::fprintf(stderr, "urok: no description of the program %.*s\n", static_cast<int>(program.size()),
                 program.data());
    std::exit(kExitSoftware);
  }
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLineOutcome outcome = ReadCommandLine(args, *description, help, MessageLanguageFromEnvironment());
  if (outcome.run) return;
  int code = outcome.code;
  if (!outcome.out.empty()) {
    const int printed = PrintToStdout(program, outcome.out);
    // A lost help text turns the 0 of --help into kExitOutputFailed.
    if (printed != 0) code = printed;
  }
  if (!outcome.err.empty()) std::fputs(outcome.err.c_str(), stderr);
  // std::exit does not unwind the caller's locals, one reason to call this before main builds
  // anything that needs its destructor.
  std::exit(code);
}

}  // namespace urok
