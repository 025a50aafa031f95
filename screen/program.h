// What a program run owns: its settings, shots, speaker, text display and text
// screen. A program's main hands its flow to RunTextProgram and gets the exit
// code back; every way out restores the terminal.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/display.h"
#include "journal/recorder.h"
#include "platform/settings.h"
#include "platform/shots.h"
#include "platform/speaker.h"
#include "screen/text_device.h"
#include "screen/text_screen.h"

namespace urok {

struct ProgramContext {
  explicit ProgramContext(Settings s);
  Settings settings;
  ShotWriter shots;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<TextDevice> device;
  std::optional<TextScreen> screen;
  // The results journal (UROK_RESULTS); records nothing when it is unset.
  journal::Recorder journal;
  // Where the run's graphics is shown when it is to be a window: the text
  // screen's own window when the text is in one (one window per run), else
  // empty (graphics opens a window of its own).
  std::function<std::unique_ptr<GraphicsDisplay>()> graphics_window;
};

// The display UROK_TEXT asks for. Unset: the terminal when standard input and
// output are terminals (the dump when the terminal cannot place the cursor),
// otherwise a desktop window when one opens, otherwise the headless dump.
// UROK_TEXT=window insists on the window: nullptr, with the reason in why_not,
// when it cannot open.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings, std::string* why_not = nullptr);

// Starts the text screen service and runs the program's flow. Returns 0 when
// the flow returns, or the code it ended with (255 after Ctrl-Break); 74 in
// place of 0 or 2 when the screen could not be written (see
// ReportOutputFailure). A test attempt the flow left open is recorded as
// interrupted on the way out, and a journal that could not be written is
// reported once the screen is restored. When a signal ends the flow, the
// process ends by that signal after the clean-up and this does not return.
int RunTextProgram(const std::function<void(ProgramContext&)>& flow);

}  // namespace urok
