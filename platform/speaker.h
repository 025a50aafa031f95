// The PC speaker: Sound(hz) starts a tone that lasts until NoSound, while the
// program goes on drawing and pausing.
//
// The real speaker plays a square wave through the audio plugin
// (liburok_audio.so, found in ../lib/ next to the executable's folder), which
// is loaded only when the first tone plays, so programs that never beep never
// pay for the audio library. Whatever goes wrong on the way (no plugin, no
// audio device, UROK_AUDIO=off) leaves a silent speaker: the program runs on
// exactly as before and nothing is printed.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/settings.h"

namespace urok {

class Speaker {
 public:
  virtual ~Speaker();
  // Plays a tone of hz until NoSound or the next Sound. 18 Hz and below is
  // ignored: the tone in force, or the silence, goes on unchanged.
  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
  // True once an audio device is open and playing what Sound asks for.
  virtual bool Audible() const { return false; }
};

class SilentSpeaker final : public Speaker {
 public:
  void Sound(int) override {}
  void NoSound() override {}
};

// The speaker for a program run: silent with UROK_AUDIO=off, otherwise the
// plugin speaker on the plugin's usual place.
std::unique_ptr<Speaker> MakeSpeaker(const Settings& settings);

// A speaker that loads the given plugin at the first tone above 18 Hz and
// opens the default audio device with it; silent for good if either fails.
std::unique_ptr<Speaker> MakePluginSpeaker(std::filesystem::path plugin);

// Where the plugin is looked for: <folder of the running executable>/../lib/
// liburok_audio.so. Empty when the executable's path cannot be read.
std::filesystem::path AudioPluginPath();

}  // namespace urok
