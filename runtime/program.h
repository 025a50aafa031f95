// What a program run owns: its settings, shots, speaker, text display and text
// screen, and for a program that asks for it, the graphics service. A
// program's main hands its flow to RunTextProgram and gets the exit code back;
// every way out restores the terminal.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "graphics/graph.h"
#include "journal/recorder.h"
#include "platform/settings.h"
#include "platform/shots.h"
#include "platform/speaker.h"
#include "screen/text_device.h"
#include "screen/text_screen.h"

namespace urok {

class KeyPump;

struct ProgramContext {
  explicit ProgramContext(Settings s);
  ~ProgramContext();

 private:
  // The run's one wait for keys: the text display's and the graphics
  // display's keys, the signals and the deadline. First, so that it outlives
  // every source of keys.
  std::unique_ptr<KeyPump> keys_;

 public:
  Settings settings;
  ShotWriter shots;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<TextDevice> device;
  std::optional<TextScreen> screen;
  // The results journal (UROK_RESULTS); records nothing when it is unset.
  journal::Recorder journal;

  // The graphics service, on the display UROK_GRAPHICS asks for, made on the
  // first call. When the text screen is in a window, graphics shows in that
  // same window (one window per run). It lives until the flow ends; while
  // graphics is up over the text screen, see GraphicsOnTop
  // (runtime/graphics_on_top.h).
  Graph& graphics();
  // Ends the graphics service (the run does it when the flow ends, also on
  // the way out of an exception, so the display knows which way it ended).
  void EndGraphics() { graph_.reset(); }

 private:
  friend int RunTextProgram(const std::function<void(ProgramContext&)>& flow);
  // Opens the graphics face of the text screen's window; empty when the text
  // is not in a window.
  DisplayOpener text_window_graphics_;
  std::unique_ptr<Graph> graph_;
};

// Starts the text screen service and runs the program's flow. Returns 0 when
// the flow returns, or the code it ended with (255 after Ctrl-Break); 74 in
// place of 0 or 2 when the screen could not be written (see
// ReportOutputFailure). A test attempt the flow left open is recorded as
// interrupted on the way out, and a journal that could not be written is
// reported once the screen is restored. When a signal ends the flow, the
// process ends by that signal after the clean-up and this does not return.
int RunTextProgram(const std::function<void(ProgramContext&)>& flow);

}  // namespace urok
