// The boundary between the speaker and the audio plugin (liburok_audio.so).
//
// The programs must not pay for the audio library at start-up, so the code that
// talks to it lives in a plugin that the speaker loads with dlopen() the first
// time a tone plays. The plugin exports one C function that hands out a table
// of entry points; the table carries a version so that a stale plugin next to a
// newer program is refused instead of misused.
//
// Sample format the plugin asks the audio device for, and so also what a test
// finds in a disk-driver file: signed 16-bit little-endian, mono, 44100 Hz,
// 512-sample buffers. A tone is a square wave of amplitude kUrokToneAmplitude;
// silence is exact zeros.
#pragma once

inline constexpr int kUrokTonePluginVersion = 1;
inline constexpr int kUrokToneSampleRate = 44100;
inline constexpr int kUrokToneBufferSamples = 512;
inline constexpr int kUrokToneAmplitude = 6000;

extern "C" {

struct UrokToneDevice;  // opaque, owned by the plugin

struct UrokTonePlugin {
  int version;  // kUrokTonePluginVersion
  // Opens the default audio device and starts it playing a tone of hz (0:
  // silence), so the first buffer already holds the tone. Returns null when
  // there is no usable device. Writes nothing to stdout or stderr.
  struct UrokToneDevice* (*open)(int hz);
  // Plays a square wave of hz from now on; 0 means silence. The wave keeps its
  // phase across changes, so a new pitch starts where the old one left off.
  void (*set_tone)(struct UrokToneDevice* device, int hz);
  // Stops the device and frees it.
  void (*close)(struct UrokToneDevice* device);
};

// The one exported symbol of the plugin.
const struct UrokTonePlugin* urok_tone_plugin(void);
#define UROK_TONE_PLUGIN_SYMBOL "urok_tone_plugin"
#define UROK_TONE_PLUGIN_FILE "liburok_audio.so"

}  // extern "C"
