#include "platform/speaker.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "platform/audio/tone_plugin.h"
#include "platform/program_files.h"

namespace urok {

Speaker::~Speaker() = default;

namespace {

// The lowest frequency the speaker plays; at and below it Sound does nothing.
constexpr int kLowestIgnoredHz = 18;

class PluginSpeaker final : public Speaker {
 public:
  explicit PluginSpeaker(std::filesystem::path plugin) : plugin_(std::move(plugin)) {}
  ~PluginSpeaker() override {
    if (device_ != nullptr) api_->close(device_);
  }
  PluginSpeaker(const PluginSpeaker&) = delete;
  PluginSpeaker& operator=(const PluginSpeaker&) = delete;

  void Sound(int hz) override {
    if (hz <= kLowestIgnoredHz) return;
    if (!tried_) {
      Open(hz);
    } else if (device_ != nullptr) {
      api_->set_tone(device_, hz);
    }
  }

  void NoSound() override {
    if (device_ != nullptr) api_->set_tone(device_, 0);
  }

  bool Audible() const override { return device_ != nullptr; }

 private:
  // One attempt per speaker: a program that cannot sound should not pay for
  // a failing dlopen at every beep.
  void Open(int hz) {
    tried_ = true;
    if (plugin_.empty()) return;
    // The plugin, and with it SDL, is never unloaded: SDL may keep helper
    // threads of its own after the device closes, and their code must stay
    // mapped until the process ends.
    void* library = dlopen(plugin_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    using Entry = const UrokTonePlugin* (*)();
    auto* entry = reinterpret_cast<Entry>(dlsym(library, UROK_TONE_PLUGIN_SYMBOL));
    if (entry == nullptr) return;
    const UrokTonePlugin* api = entry();
    if (api == nullptr || api->version != kUrokTonePluginVersion) return;
    api_ = api;
    device_ = api_->open(hz);
  }

  std::filesystem::path plugin_;
  bool tried_ = false;
  const UrokTonePlugin* api_ = nullptr;
  UrokToneDevice* device_ = nullptr;
};

}  // namespace

std::filesystem::path AudioPluginPath() {
  // A build folder has it in lib/ beside bin/; an installation in lib/urok/.
  return FindProgramFile({"../lib/" UROK_TONE_PLUGIN_FILE, "../lib/urok/" UROK_TONE_PLUGIN_FILE});
}

std::unique_ptr<Speaker> MakePluginSpeaker(std::filesystem::path plugin) {
  return std::make_unique<PluginSpeaker>(std::move(plugin));
}

std::unique_ptr<Speaker> MakeSpeaker(const Settings& settings) {
  if (settings.audio == AudioMode::kOff) return std::make_unique<SilentSpeaker>();
  return MakePluginSpeaker(AudioPluginPath());
}

}  // namespace urok
