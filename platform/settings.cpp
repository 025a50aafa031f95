#include "platform/settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace urok {
namespace {

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

}  // namespace

Settings Settings::FromEnvironment() {
  Settings s;
  const auto text = Env("UROK_TEXT");
  if (text == "terminal") s.text = TextMode::kTerminal;
  else if (text == "window") s.text = TextMode::kWindow;
  else if (text == "dump") s.text = TextMode::kDump;

  const auto graphics = Env("UROK_GRAPHICS");
  if (graphics == "window") s.graphics = GraphicsMode::kWindow;
  else if (graphics == "png") s.graphics = GraphicsMode::kPng;
  else if (graphics == "off") s.graphics = GraphicsMode::kOff;

  s.shots_dir = std::string(Env("UROK_SHOTS"));
  s.fast = Env("UROK_FAST") == "1";

  const auto seed = Env("UROK_SEED");
  if (!seed.empty()) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
    if (ec == std::errc() && end == seed.data() + seed.size()) {
      s.seed = static_cast<std::uint32_t>(value);
    }
  }

  const auto audio = Env("UROK_AUDIO");
  if (audio == "sdl") s.audio = AudioMode::kSdl;
  else if (audio == "off") s.audio = AudioMode::kOff;

  s.no_color = !Env("NO_COLOR").empty();
  s.results = std::string(Env("UROK_RESULTS"));
  return s;
}

}  // namespace urok
