// The title screens' tones as they reach a sound card: the program runs for
// real (real pauses) with SDL's disk audio driver, and the samples it wrote
// are cut into tones and silences.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/process.h"

extern char** environ;

namespace {

constexpr double kRate = 44100.0;  // the speaker's sample format: S16 mono 44100 Hz

struct Stretch {
  bool tone;
  double start_ms;
  double length_ms;
  double hz;  // tones only
};

double Ms(std::size_t samples) { return static_cast<double>(samples) * 1000 / kRate; }

// Tones are runs of non-zero samples; silence is exact zeros of at least
// 20 ms (a square wave has no zeros inside a tone).
std::vector<Stretch> Stretches(const std::vector<std::int16_t>& s) {
  std::vector<Stretch> out;
  std::size_t i = 0;
  const std::size_t min_silence = static_cast<std::size_t>(kRate * 0.020);
  while (i < s.size()) {
    std::size_t j = i;
    if (s[i] == 0) {
      while (j < s.size() && s[j] == 0) ++j;
      if (j - i >= min_silence || j == s.size()) {
        out.push_back({false, Ms(i), Ms(j - i), 0});
        i = j;
        continue;
      }
    }
    // A tone: up to the next silence. Short runs of zeros inside count as tone.
    j = i;
    int crossings = 0;
    std::size_t zeros = 0;
    while (j < s.size()) {
      if (j > i && s[j] != 0 && s[j - 1] != 0 && (s[j] > 0) != (s[j - 1] > 0)) ++crossings;
      zeros = s[j] == 0 ? zeros + 1 : 0;
      ++j;
      if (zeros >= min_silence) break;
    }
    const std::size_t end = std::max(j - zeros, i + 1);
    const double seconds = static_cast<double>(end - i) / kRate;
    out.push_back({true, Ms(i), seconds * 1000, crossings / 2.0 / seconds});
    i = end;
  }
  return out;
}

TEST(TitleScreenTones, PlayAtTheirTimes) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("urok-tones-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string audio = (dir / "audio.raw").string();
  const std::string input = (dir / "input.txt").string();
  std::ofstream(input) << "\n\nIvan\n\n\nN\n";

  urok::testing::ProcessOptions options{.program = UROK_TICKETDRAW_BIN,
                                  .in = urok::testing::FileStream(input),
                                  .out = urok::testing::NullStream(),
                                  .err = urok::testing::FdStream(2),
                                  .timeout = std::chrono::seconds(110)};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("UROK_", 0) == 0 || v.rfind("SDL_", 0) == 0) options.env.emplace_back(v.substr(0, v.find('=')), std::nullopt);
  }
  options.env.insert(options.env.end(), {{"UROK_TEXT", "dump"},
                                   {"UROK_GRAPHICS", "png"},
                                   {"UROK_AUDIO", "sdl"},
                                   {"SDL_AUDIODRIVER", "disk"},
                                   {"SDL_DISKAUDIOFILE", audio}});
  const urok::testing::ProcessResult run = urok::testing::RunProcess(options);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 0);

  std::ifstream in(audio, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  std::filesystem::remove_all(dir);
  if (samples.empty()) GTEST_SKIP() << "SDL's disk audio driver wrote nothing here";

  std::vector<Stretch> tones;
  std::string seen;
  for (const auto& s : Stretches(samples)) {
    seen += (s.tone ? "tone " + std::to_string(static_cast<int>(s.hz)) + " Hz" : std::string("silence")) + " at " +
            std::to_string(static_cast<int>(s.start_ms)) + " ms for " + std::to_string(static_cast<int>(s.length_ms)) + " ms\n";
    if (s.tone) tones.push_back(s);
  }
  SCOPED_TRACE(seen);
  ASSERT_EQ(tones.size(), 3u);
  const struct {
    double hz, min_ms, max_ms;
  } expected[] = {
      {500, 580, 1000},  // from start-up until 600 ms after the first background
      {666, 170, 400},  // the 200 ms before the last text
      {800, 370, 650},  // just before the band until 400 ms after it
  };
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(tones[k].hz, expected[k].hz, expected[k].hz * 0.02) << k;
    EXPECT_GE(tones[k].length_ms, expected[k].min_ms) << k;
    EXPECT_LE(tones[k].length_ms, expected[k].max_ms) << k;
  }
  EXPECT_LT(tones[0].start_ms, 50);  // the first tone starts the file
  // Between the tones: the first screen's texts (1800 ms), then the second
  // screen up to its band (800 ms).
  EXPECT_GE(tones[1].start_ms - (tones[0].start_ms + tones[0].length_ms), 1600);
  EXPECT_GE(tones[2].start_ms - (tones[1].start_ms + tones[1].length_ms), 700);
}

}  // namespace
