// Settings of a program run. The programs take no arguments; everything a
// teacher or a test can choose comes from environment variables, read once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace urok {

enum class TextMode { kAuto, kTerminal, kWindow, kDump };
enum class GraphicsMode { kAuto, kWindow, kPng, kOff };
enum class AudioMode { kAuto, kSdl, kOff };

struct Settings {
  TextMode text = TextMode::kAuto;              // UROK_TEXT
  GraphicsMode graphics = GraphicsMode::kAuto;  // UROK_GRAPHICS
  std::string shots_dir;                        // UROK_SHOTS; empty: no shots
  bool fast = false;                            // UROK_FAST=1: Delay returns at once
  std::optional<std::uint32_t> seed;            // UROK_SEED
  AudioMode audio = AudioMode::kAuto;           // UROK_AUDIO
  bool no_color = false;                        // NO_COLOR set and not empty
  std::string results;                          // UROK_RESULTS; empty: nothing is recorded

  // Reads the environment. Unknown values fall back to the default.
  static Settings FromEnvironment();
};

}  // namespace urok
