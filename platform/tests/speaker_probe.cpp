// Measures what the speaker costs; not a test. Usage:
//   platform_speaker_probe idle     make the speaker and end (start-up cost)
//   platform_speaker_probe tone     play one tone and stop it (cost with the
//                                   plugin loaded and a device opened)
//   platform_speaker_probe latency  with SDL_AUDIODRIVER=disk and
//                                   SDL_DISKAUDIOFILE=FILE: the time the first
//                                   Sound takes, and an estimate of how long
//                                   after a Sound the tone starts in the file.
//                                   The estimate maps samples to time by the
//                                   driver's average pace, so it is good to a
//                                   few milliseconds only; by design the change
//                                   lands at the next device buffer.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/tone_plugin.h"
#include "platform/settings.h"
#include "platform/speaker.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int Latency() {
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  if (file == nullptr) {
    std::fprintf(stderr, "set SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
    return 2;
  }
  constexpr int kTones = 20;
  std::vector<double> calls_ms;  // when each Sound was called, from the open
  auto speaker = urok::MakeSpeaker(urok::Settings::FromEnvironment());
  const auto before = Clock::now();
  speaker->Sound(500);
  const auto opened = Clock::now();
  if (!speaker->Audible()) {
    std::fprintf(stderr, "no audio device\n");
    return 1;
  }
  std::this_thread::sleep_for(100ms);
  for (int i = 0; i < kTones; ++i) {
    speaker->NoSound();
    // Irregular gaps, so the calls fall at all points of a device buffer.
    std::this_thread::sleep_for(std::chrono::microseconds(60000 + 3700 * i));
    calls_ms.push_back(Ms(Clock::now() - opened));
    speaker->Sound(800);
    std::this_thread::sleep_for(50ms);
  }
  speaker->NoSound();
  std::this_thread::sleep_for(100ms);
  const double total_ms = Ms(Clock::now() - opened);
  speaker.reset();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t count = bytes.size() / 2;
  // The disk driver keeps real time; its actual pace maps a sample to the
  // moment the plugin computed it.
  const double samples_per_ms = static_cast<double>(count) / total_ms;
  std::vector<double> latencies;
  bool silent = false;
  std::size_t tone = 0;
  for (std::size_t i = 0; i < count && tone < calls_ms.size(); ++i) {
    const bool zero = bytes[2 * i] == 0 && bytes[2 * i + 1] == 0;
    if (zero) silent = true;
    if (!zero && silent) {
      latencies.push_back(static_cast<double>(i) / samples_per_ms - calls_ms[tone++]);
      silent = false;
    }
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("first Sound (load plugin, start SDL audio, open device): %.2f ms\n", Ms(opened - before));
  std::printf("device pace: %.1f samples/ms (nominal %.1f)\n", samples_per_ms, kUrokToneSampleRate / 1000.0);
  if (!latencies.empty()) {
    std::printf("Sound -> tone in the stream over %zu tones: min %.1f ms, median %.1f ms, max %.1f ms "
                "(one buffer is %.1f ms)\n",
                latencies.size(), latencies.front(), latencies[latencies.size() / 2], latencies.back(),
                kUrokToneBufferSamples * 1000.0 / kUrokToneSampleRate);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "idle") {
    auto speaker = urok::MakeSpeaker(urok::Settings::FromEnvironment());
    return 0;
  }
  if (mode == "tone") {
    auto speaker = urok::MakeSpeaker(urok::Settings::FromEnvironment());
    speaker->Sound(500);
    speaker->NoSound();
    return speaker->Audible() ? 0 : 1;
  }
  if (mode == "latency") return Latency();
  std::fprintf(stderr, "usage: %s idle|tone|latency\n", argv[0]);
  return 2;
}
