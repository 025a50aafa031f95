// Settings of a program run. The programs take no arguments; everything a
// teacher or a test can choose comes from environment variables, read once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace urok {

enum class TextMode { kAuto, kTerminal, kWindow, kDump };
enum class GraphicsMode { kAuto, kWindow, kPng, kOff };
enum class AudioMode { kAuto, kSdl, kOff };

// A setting with a value the programs cannot use ends the program at start,
// before any screen is shown, with this exit code.
inline constexpr int kExitBadSetting = 64;

struct Settings {
  TextMode text = TextMode::kAuto;              // UROK_TEXT
  GraphicsMode graphics = GraphicsMode::kAuto;  // UROK_GRAPHICS
  std::string shots_dir;                        // UROK_SHOTS; empty: no shots
  bool fast = false;                            // UROK_FAST=1: Delay returns at once
  std::optional<std::uint32_t> seed;            // UROK_SEED
  AudioMode audio = AudioMode::kAuto;           // UROK_AUDIO
  bool no_color = false;                        // NO_COLOR set and not empty
  std::string results;                          // UROK_RESULTS; empty: nothing is recorded
  bool fullscreen = false;                      // UROK_FULLSCREEN=1: the window opens full screen

  // Looks up one variable; nullptr when it is not set.
  using Lookup = std::function<const char*(const char*)>;

  // Reads the settings through `lookup`. An unset or empty variable means the
  // default. Each invalid value adds a one-line message to `errors` (naming
  // the variable, the value and what it may be) and leaves the default. The
  // shots folder is created here, so that one that cannot be made or written
  // is refused at start instead of losing every shot later.
  static Settings Read(const Lookup& lookup, std::vector<std::string>& errors);

  // Reads the environment. On an invalid value writes the messages to
  // standard error and ends the program with kExitBadSetting.
  static Settings FromEnvironment();
};

}  // namespace urok
