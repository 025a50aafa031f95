/*
 * Turns environment variables into one Settings value and checks them before the run goes on. Read
 * takes each variable through the lookup it is given, so a test can supply its own values, while
 * FromEnvironment passes getenv and ends the program on errors. A bad value does not stop the
 * reading: messages collect in one shared list, so a single start reports them together.
 */
#include "platform/settings.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/exit.h"

namespace urok {
namespace {

template <typename Mode>
struct Choice {
  std::string_view word;
  Mode mode;
};

// The value as a message shows it: quoted, with control bytes as '?', so a
// stray escape sequence in a variable cannot reach the terminal.
std::string Shown(std::string_view value) {
  std::string shown = "\"";
  for (const char c : value.substr(0, 80)) {
    // Where plain char is signed, a byte of 0x80 or more would be negative, pass the < 0x20 test
    // and turn Cyrillic text into question marks.
    const auto u = static_cast<unsigned char>(c);
    shown += u < 0x20 || u == 0x7F ? '?' : c;
  }
  if (value.size() > 80) shown += "...";
  return shown + "\"";
}

// Only an exact, case-sensitive match changes `out`; with an empty or unknown value the default
// already in it stays.
template <typename Mode, std::size_t N>
void ReadChoice(const char* name, std::string_view value, const Choice<Mode> (&choices)[N], Mode& out,
                std::vector<std::string>& errors) {
  if (value.empty()) return;
  std::string allowed;
  for (std::size_t i = 0; i < N; ++i) {
    if (value == choices[i].word) {
      out = choices[i].mode;
      return;
    }
    // Three words join as "terminal, window or dump", two as "1 or 0".
    allowed += i == 0 ? "" : (i + 1 == N ? " or " : ", ");
    allowed += choices[i].word;
  }
  errors.push_back(std::string(name) + "=" + Shown(value) + " is not a valid value; use " + allowed);
}

// Makes sure shots can be saved in `dir`: it exists (created if need be) and
// is a folder this process may write into.
void CheckShotsFolder(const std::string& dir, std::vector<std::string>& errors) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    errors.push_back("UROK_SHOTS=" + Shown(dir) + ": the folder cannot be created: " + ec.message());
    return;
  }
  const char* why = nullptr;
  // Making a file in a folder takes both write and search permission, hence W_OK with X_OK.
  if (!std::filesystem::is_directory(dir, ec)) {
    why = "it is not a folder";
  } else if (access(dir.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
  }
  if (why) errors.push_back("UROK_SHOTS=" + Shown(dir) + ": shots cannot be saved there: " + why);
}

}  // namespace

Settings Settings::Read(const Lookup& lookup, std::vector<std::string>& errors) {
  // The view points into memory owned by the lookup, so values kept in Settings are copied into
  // strings below.
  const auto env = [&lookup](const char* name) {
    const char* v = lookup(name);
    return v ? std::string_view(v) : std::string_view();
  };
  Settings s;
  // kAuto has no word in these tables: it is chosen by leaving the variable unset or empty.
  static constexpr Choice<TextMode> kText[] = {
      {"terminal", TextMode::kTerminal}, {"window", TextMode::kWindow}, {"dump", TextMode::kDump}};
  ReadChoice("UROK_TEXT", env("UROK_TEXT"), kText, s.text, errors);

  static constexpr Choice<GraphicsMode> kGraphics[] = {
      {"window", GraphicsMode::kWindow}, {"png", GraphicsMode::kPng}, {"off", GraphicsMode::kOff}};
  ReadChoice("UROK_GRAPHICS", env("UROK_GRAPHICS"), kGraphics, s.graphics, errors);

  static constexpr Choice<AudioMode> kAudio[] = {{"sdl", AudioMode::kSdl}, {"off", AudioMode::kOff}};
  ReadChoice("UROK_AUDIO", env("UROK_AUDIO"), kAudio, s.audio, errors);

  static constexpr Choice<bool> kOnOff[] = {{"1", true}, {"0", false}};
  ReadChoice("UROK_FAST", env("UROK_FAST"), kOnOff, s.fast, errors);
  ReadChoice("UROK_FULLSCREEN", env("UROK_FULLSCREEN"), kOnOff, s.fullscreen, errors);

  const auto seed = env("UROK_SEED");
  if (!seed.empty()) {
    // Decimal digits only: a sign, blanks or a hex prefix are refused rather
    // than read as something the teacher did not mean.
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
    // "12x" parses as 12 but stops before the x, so `end` gives it away; 4294967296 overflows and
    // sets `ec`.
    if (ec == std::errc() && end == seed.data() + seed.size() && seed.front() != '-') {
      s.seed = value;
    } else {
      errors.push_back("UROK_SEED=" + Shown(seed) + " is not a whole number from 0 to 4294967295");
    }
  }

  s.shots_dir = std::string(env("UROK_SHOTS"));
  if (!s.shots_dir.empty()) CheckShotsFolder(s.shots_dir, errors);

  // The value itself does not matter: NO_COLOR=0 turns colour off too.
  s.no_color = !env("NO_COLOR").empty();
  s.results = std::string(env("UROK_RESULTS"));
  return s;
}

Settings Settings::FromEnvironment() {
  std::vector<std::string> errors;
  Settings s = Read([](const char* name) { return std::getenv(name); }, errors);
  if (!errors.empty()) {
    for (const auto& e : errors) std::fprintf(stderr, "urok: %s\n", e.c_str());
    EndProgram(kExitBadSetting);
  }
  return s;
}

}  // namespace urok
