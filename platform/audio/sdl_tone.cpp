// The audio plugin: a square-wave tone generator on an SDL audio device.
//
// Only the audio subsystem is started. Everything SDL and the sound system
// below it might print while a device is looked for goes to /dev/null, since
// the terminal belongs to the text screen and a stray "cannot find card" line
// would land in the middle of a picture.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/audio/tone_plugin.h"

struct UrokToneDevice {
  SDL_AudioDeviceID id = 0;
  std::atomic<int> hz{0};  // written by the program, read by the audio thread
  double phase = 0.0;      // position in the current cycle, 0 to 1; audio thread only
};

namespace {

// Sends fd 2 to /dev/null for the life of the object. The programs run in one
// thread, so nothing of ours is lost while the device is being opened.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports some conditions (an underrun, a device that went away) by
// printing to stderr long after the device was opened. When SDL chose ALSA,
// the library is already loaded; give it a handler that prints nothing.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto* set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&IgnoreAlsaMessage);
  }
  // The handle is kept: the handler stays installed for the life of the process.
}

// Runs on SDL's audio thread. The frequency is read once per buffer, so a
// change takes effect at the next buffer; the phase carries over, so the wave
// never restarts mid-cycle and a change of pitch makes no click.
void Fill(void* user, Uint8* stream, int len) {
  auto* device = static_cast<UrokToneDevice*>(user);
  const int count = len / static_cast<int>(sizeof(Sint16));
  const int hz = device->hz.load(std::memory_order_relaxed);
  if (hz <= 0) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    return;
  }
  // Above half the sample rate a square wave cannot be represented; the
  // highest tone alternates every sample.
  const double rate = kUrokToneSampleRate;
  const double step = std::min(static_cast<double>(hz), rate / 2) / rate;
  double phase = device->phase;
  for (int i = 0; i < count; ++i) {
    const Sint16 sample = static_cast<Sint16>(phase < 0.5 ? kUrokToneAmplitude : -kUrokToneAmplitude);
    std::memcpy(stream + static_cast<std::size_t>(i) * sizeof sample, &sample, sizeof sample);
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
  device->phase = phase;
}

UrokToneDevice* OpenTone(int hz) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "urok");
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

  auto device = std::make_unique<UrokToneDevice>();
  device->hz.store(std::max(hz, 0), std::memory_order_relaxed);
  SDL_AudioSpec want{};
  want.freq = kUrokToneSampleRate;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = kUrokToneBufferSamples;
  want.callback = &Fill;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // callback always produces the format above.
  device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  QuietAlsa();
  SDL_PauseAudioDevice(device->id, 0);
  return device.release();
}

void SetTone(UrokToneDevice* device, int hz) {
  if (device != nullptr) device->hz.store(std::max(hz, 0), std::memory_order_relaxed);
}

void CloseTone(UrokToneDevice* device) {
  if (device == nullptr) return;
  {
    QuietStderr quiet;
    // Waits for the audio thread to finish its last buffer.
    SDL_CloseAudioDevice(device->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  delete device;
}

constexpr UrokTonePlugin kPlugin{kUrokTonePluginVersion, &OpenTone, &SetTone, &CloseTone};

}  // namespace

extern "C" __attribute__((visibility("default"))) const UrokTonePlugin* urok_tone_plugin(void) {
  return &kPlugin;
}
