// The speaker against SDL's disk audio driver, which writes what the device
// would play into a file in real time: signed 16-bit little-endian mono
// samples at 44100 Hz, the format the audio plugin asks for. The tests read
// that file back and measure the tones by the lengths of their half-waves.
#include "platform/speaker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/tone_plugin.h"
#include "platform/settings.h"

namespace urok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = kUrokToneSampleRate;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Everything written to fd 1 and fd 2 while the object lives.
class CapturedOutput {
 public:
  explicit CapturedOutput(fs::path file) : file_(std::move(file)) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~CapturedOutput() { Restore(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::string Text() {
    Restore();
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void Restore() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
    saved_out_ = saved_err_ = -1;
  }

  fs::path file_;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

// Samples of one sign in a row: half a wave of a tone, or a silence.
struct Stretch {
  int sign;  // -1, 0 or +1
  std::size_t start;
  std::size_t length;
};

std::vector<Stretch> Stretches(const std::vector<std::int16_t>& samples) {
  std::vector<Stretch> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int sign = (samples[i] > 0) - (samples[i] < 0);
    if (runs.empty() || runs.back().sign != sign) {
      runs.push_back({sign, i, 0});
    }
    ++runs.back().length;
  }
  return runs;
}

// The half-wave length of a square wave of hz, in samples (not whole).
double HalfWave(int hz) { return kRate / (2.0 * hz); }

// Frequency of a stretch of whole half-waves: half-waves per second over two.
double Frequency(const std::vector<Stretch>& runs) {
  std::size_t samples = 0;
  for (const Stretch& r : runs) samples += r.length;
  return static_cast<double>(runs.size()) * kRate / (2.0 * static_cast<double>(samples));
}

class SpeakerDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::path(testing::TempDir()) / ("urok-speaker-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    file_env_.emplace("SDL_DISKAUDIOFILE", Raw().string());
    audio_env_.emplace("UROK_AUDIO", "sdl");
  }
  void TearDown() override {
    driver_.reset();
    file_env_.reset();
    audio_env_.reset();
    fs::remove_all(dir_);
  }

  fs::path Raw() const { return dir_ / "speaker.raw"; }

  std::size_t SamplesWritten() const {
    std::error_code error;
    const auto size = fs::file_size(Raw(), error);
    return error ? 0 : static_cast<std::size_t>(size / 2);
  }

  // Waits until the device has written `count` more samples than now, so a
  // stretch lasts as long in the file as asked for however busy the machine
  // is. The file is written through a stdio buffer, so its size lags behind
  // the device by up to a few thousand samples; the checks allow for that.
  void Play(std::chrono::milliseconds duration) {
    const std::size_t target =
        SamplesWritten() + static_cast<std::size_t>(duration.count()) * kRate / 1000;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (SamplesWritten() < target) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the disk audio driver stopped writing";
      std::this_thread::sleep_for(2ms);
    }
  }

  std::vector<std::int16_t> Samples() const {
    std::ifstream in(Raw(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto lo = static_cast<unsigned char>(bytes[2 * i]);
      const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
  }

  fs::path dir_;
  std::optional<ScopedEnv> driver_, file_env_, audio_env_;
};

TEST_F(SpeakerDiskTest, PluginIsFoundBesideTheExecutable) {
  const fs::path plugin = AudioPluginPath();
  EXPECT_EQ(plugin.filename(), UROK_TONE_PLUGIN_FILE);
  EXPECT_EQ(plugin.parent_path().filename(), "lib");
  EXPECT_TRUE(fs::exists(plugin)) << plugin;
}

TEST_F(SpeakerDiskTest, PlaysTheAskedFrequenciesThenSilence) {
  CapturedOutput output(dir_ / "output.txt");
  {
    auto speaker = MakeSpeaker(Settings::FromEnvironment());
    speaker->Sound(500);
    ASSERT_TRUE(speaker->Audible());
    Play(300ms);
    speaker->Sound(800);
    Play(300ms);
    speaker->NoSound();
    Play(300ms);
  }
  EXPECT_EQ(output.Text(), "");

  const auto samples = Samples();
  const auto runs = Stretches(samples);
  ASSERT_GE(runs.size(), 3u);
  // The tone begins with the very first sample and is not interrupted until
  // NoSound; what follows is exact silence up to the end of the file.
  ASSERT_NE(runs.front().sign, 0);
  const auto silence = std::find_if(runs.begin(), runs.end(), [](const Stretch& r) { return r.sign == 0; });
  ASSERT_NE(silence, runs.end());
  ASSERT_EQ(silence + 1, runs.end()) << "sound after NoSound";
  EXPECT_GE(silence->length, static_cast<std::size_t>(kRate / 10));

  // Half-waves of the tone, leaving out the last one, which NoSound cuts.
  const std::vector<Stretch> tone(runs.begin(), silence - 1);
  const auto first_800 = std::find_if(tone.begin(), tone.end(), [](const Stretch& r) {
    return static_cast<double>(r.length) < HalfWave(500) - 1.5;
  });
  ASSERT_NE(first_800, tone.end()) << "no 800 Hz tone";
  // The half-wave in which the pitch changed is part 500 Hz, part 800 Hz.
  const std::vector<Stretch> at_500(tone.begin(), first_800);
  const std::vector<Stretch> at_800(first_800 + 1, tone.end());

  EXPECT_NEAR(Frequency(at_500), 500.0, 2.5);
  EXPECT_NEAR(Frequency(at_800), 800.0, 4.0);
  for (const Stretch& r : at_500) EXPECT_NEAR(static_cast<double>(r.length), HalfWave(500), 1.0) << r.start;
  for (const Stretch& r : at_800) EXPECT_NEAR(static_cast<double>(r.length), HalfWave(800), 1.0) << r.start;
  // Continuous phase: the changing half-wave is no shorter than an 800 Hz one
  // and no longer than a 500 Hz one, so there is no runt pulse, no click.
  EXPECT_GE(static_cast<double>(first_800->length), HalfWave(800) - 1.0);
  EXPECT_LE(static_cast<double>(first_800->length), HalfWave(500) + 1.0);

  // Each tone lasted about as long as it was played, give or take the file's
  // stdio buffer and one device buffer.
  const auto duration_ms = [](const std::vector<Stretch>& part) {
    std::size_t n = 0;
    for (const Stretch& r : part) n += r.length;
    return static_cast<double>(n) * 1000.0 / kRate;
  };
  // Only the lower bound is tight: a busy machine may let a tone run on.
  for (const auto* part : {&at_500, &at_800}) {
    EXPECT_GE(duration_ms(*part), 200.0);
    EXPECT_LE(duration_ms(*part), 1500.0);
  }
}

TEST_F(SpeakerDiskTest, EighteenHertzAndBelowChangeNothing) {
  auto speaker = MakeSpeaker(Settings::FromEnvironment());
  // Before any tone: nothing is loaded, nothing is opened.
  for (int hz : {18, 1, 0, -500}) speaker->Sound(hz);
  EXPECT_FALSE(speaker->Audible());
  EXPECT_FALSE(fs::exists(Raw()));

  speaker->Sound(500);
  ASSERT_TRUE(speaker->Audible());
  Play(150ms);
  const std::size_t ignored_at = SamplesWritten();
  for (int hz : {18, 1, 0, -500}) speaker->Sound(hz);
  Play(300ms);
  speaker->NoSound();
  Play(100ms);
  speaker.reset();

  const auto runs = Stretches(Samples());
  const auto silence = std::find_if(runs.begin(), runs.end(), [](const Stretch& r) { return r.sign == 0; });
  ASSERT_NE(silence, runs.end());
  ASSERT_EQ(silence + 1, runs.end());
  // The 500 Hz tone went on well past the ignored calls, unchanged.
  EXPECT_GT(silence->start, ignored_at + static_cast<std::size_t>(kRate / 5));
  for (auto r = runs.begin(); r + 1 < silence; ++r) {
    EXPECT_NEAR(static_cast<double>(r->length), HalfWave(500), 1.0) << r->start;
  }
}

TEST_F(SpeakerDiskTest, SilenceBetweenTonesIsExactZero) {
  auto speaker = MakeSpeaker(Settings::FromEnvironment());
  speaker->Sound(666);
  Play(100ms);
  speaker->NoSound();
  speaker->NoSound();
  Play(200ms);
  speaker->Sound(800);
  Play(100ms);
  speaker.reset();

  const auto runs = Stretches(Samples());
  std::vector<Stretch> silences;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(silences),
               [](const Stretch& r) { return r.sign == 0; });
  ASSERT_EQ(silences.size(), 1u) << "exactly one gap, and the file ends while the tone plays";
  EXPECT_GE(silences[0].length, static_cast<std::size_t>(kRate / 10));
  EXPECT_NE(runs.back().sign, 0);
}

// Every way of not getting sound ends the same: a silent speaker, no file, no
// output on the terminal.
struct SilentCase {
  const char* name;
  std::optional<fs::path> plugin;  // nothing: the speaker of the settings
  const char* urok_audio;
  const char* sdl_driver;
  bool plugin_in_test_dir = false;
  const char* alsa_config = nullptr;  // ALSA's configuration for this case
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class SilentSpeakerTest : public SpeakerDiskTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(SilentSpeakerTest, StaysSilentAndQuiet) {
  const SilentCase& c = GetParam();
  ScopedEnv audio("UROK_AUDIO", c.urok_audio);
  ScopedEnv driver("SDL_AUDIODRIVER", c.sdl_driver);
  std::ofstream(dir_ / "not-a-library.so") << "not a shared library\n";
  std::optional<ScopedEnv> alsa;
  if (c.alsa_config != nullptr) {
    std::ofstream(dir_ / "asound.conf") << c.alsa_config;
    alsa.emplace("ALSA_CONFIG_PATH", (dir_ / "asound.conf").string());
  }
  CapturedOutput output(dir_ / "output.txt");
  {
    std::unique_ptr<Speaker> speaker;
    if (!c.plugin) {
      speaker = MakeSpeaker(Settings::FromEnvironment());
    } else {
      speaker = MakePluginSpeaker(c.plugin_in_test_dir ? dir_ / *c.plugin : *c.plugin);
    }
    for (int hz : {500, 800, 18, 666}) {
      speaker->Sound(hz);
      EXPECT_FALSE(speaker->Audible());
    }
    speaker->NoSound();
  }
  EXPECT_EQ(output.Text(), "");
  EXPECT_FALSE(fs::exists(Raw()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentSpeakerTest,
    testing::Values(SilentCase{"AudioOff", std::nullopt, "off", "disk"},
                    SilentCase{"NoSuchAudioDriver", std::nullopt, "sdl", "no-such-driver"},
                    // ALSA fails to open its device and reports it at length on
                    // stderr, on any machine (or SDL has no ALSA at all).
                    SilentCase{"AlsaDeviceFails", std::nullopt, "sdl", "alsa", false,
                               "pcm.!default { type no_such_plugin }\n"},
                    SilentCase{"MissingPlugin", fs::path("/nonexistent/lib/liburok_audio.so"), "sdl", "disk"},
                    SilentCase{"EmptyPluginPath", fs::path(), "sdl", "disk"},
                    SilentCase{"NotALibrary", fs::path("not-a-library.so"), "sdl", "disk", true},
                    // A real library that is not the plugin: no entry point.
                    SilentCase{"LibraryWithoutEntry", fs::path("libm.so.6"), "sdl", "disk"}),
    [](const testing::TestParamInfo<SilentCase>& param) { return std::string(param.param.name); });

// The audio library must not be in a process until the first tone: checked in
// a fresh process, since other tests here have long loaded the plugin.
TEST_F(SpeakerDiskTest, PluginLoadsOnlyAtTheFirstTone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path plugin = AudioPluginPath();
  const auto loaded = [&plugin] {
    void* handle = dlopen(plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  };
  // The child ends with _Exit, past TearDown, so it clears its folder itself.
  const auto end_child = [this](int code) {
    fs::remove_all(dir_);
    std::_Exit(code);
  };
  EXPECT_EXIT(
      {
        auto speaker = MakeSpeaker(Settings::FromEnvironment());
        if (loaded()) end_child(1);
        speaker->Sound(18);
        speaker->NoSound();
        if (loaded()) end_child(2);
        speaker->Sound(500);
        if (!loaded() || !speaker->Audible()) end_child(3);
        speaker.reset();
        end_child(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace urok
