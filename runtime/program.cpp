#include "runtime/program.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/exit.h"
#include "platform/std_streams.h"
#include "runtime/graphics_devices.h"
#ifdef __EMSCRIPTEN__
#include "web/browser.h"
#else
#include "devices/dump/dump_device.h"
#include "devices/terminal/terminal_device.h"
#include "devices/vga_text/text_png.h"
#include "devices/window/window_text_device.h"
#endif

namespace urok {

ProgramContext::ProgramContext(Settings s)
    : settings(std::move(s)), shots(settings.shots_dir), journal(journal::OpenJournal(settings.results)) {}

Graph& ProgramContext::graphics() {
  if (!graph_) graph_ = MakeGraph(settings, shots, text_window_graphics_);
  return *graph_;
}

namespace {

// The display UROK_TEXT asks for. Unset: the terminal when standard input and
// output are terminals (the dump when the terminal cannot place the cursor),
// otherwise a desktop window when one opens, otherwise the headless dump.
// UROK_TEXT=window insists on the window: nullptr, with the reason in why_not,
// when it cannot open.
// In a web page the page is the display, whatever UROK_TEXT says.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings, std::string& why_not) {
#ifdef __EMSCRIPTEN__
  (void)settings;
  (void)why_not;
  return web::OpenTextDevice();
#else
  if (settings.text == TextMode::kWindow) return OpenWindowTextDevice(settings, &why_not);
  if (settings.text == TextMode::kTerminal ||
      (settings.text == TextMode::kAuto && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))) {
    if (auto terminal = OpenTerminalDevice(settings)) return terminal;
  } else if (settings.text == TextMode::kAuto) {
    // Started without a terminal (from a menu, a file manager): a window.
    if (auto window = OpenWindowTextDevice(settings)) return window;
  }
  auto dump = std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO);
  dump->CatchSignals();
  return dump;
#endif
}

}  // namespace

int RunTextProgram(const std::function<void(ProgramContext&)>& flow) {
  HoldStandardStreams();  // before anything opens a file
  std::optional<Settings> settings;
  if (const int code = RunProgram([&] { settings = Settings::FromEnvironment(); })) return code;
  int code = 0;
  int signo = 0;
  int output_error = 0;
  std::string journal_report;
  {
    ProgramContext context(std::move(*settings));
#ifdef __EMSCRIPTEN__
    context.speaker = web::MakeSpeaker();  // the page's Web Audio
#else
    context.speaker = MakeSpeaker(context.settings);
#endif
    std::string why_not;
    context.device = OpenTextDevice(context.settings, why_not);
    if (!context.device) {
      std::fprintf(stderr, "urok: UROK_TEXT=window: the window cannot open: %s\n", why_not.c_str());
      return kExitNoWindow;
    }
#ifdef __EMSCRIPTEN__
    // A page writes no picture shots.
    context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                              context.speaker.get()});
#else
    // Text in a window: the run's graphics shows in the same window.
    auto* window = dynamic_cast<WindowTextDevice*>(context.device.get());
    if (window) {
      context.text_window_graphics_ = [window] { return window->session().Graphics(); };
    }
    context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                              context.speaker.get(), WriteTextPng});
#endif
    code = RunProgram(
        [&] {
          // Graphics ends with the flow, before the text screen: on the way
          // out of Ctrl-Break or a signal it closes its display, and only a
          // normal end leaves a picture up.
          struct EndGraphics {
            ProgramContext& context;
            ~EndGraphics() { context.EndGraphics(); }
          } end_graphics{context};
          flow(context);
        },
        &signo);
    // At a normal end the last screen stays in the window, as on the PC;
    // Ctrl-Break (a closed window) and signals take the window with them.
#ifndef __EMSCRIPTEN__
    if (window) window->KeepLastScreen(signo == 0 && code != kExitBreak);
#endif
    context.screen.reset();  // the last screen is shown or dumped
    // Ctrl-Break, a closed window, a signal or the end of the input left a
    // test unfinished: the teacher sees it was abandoned, with the counts so far.
    context.journal.InterruptAttempt();
    journal_report = context.journal.Report();
    output_error = context.device->OutputError();
    code = ReportLostShots(context.shots, code);
  }  // the terminal restored, the speaker silent
  if (code == kExitInputEnded) {
    std::fputs("urok: the input ended while the program was waiting for a typed line\n", stderr);
  }
  if (output_error != 0) code = ReportOutputFailure(code, output_error);
  if (!journal_report.empty()) std::fputs(journal_report.c_str(), stderr);
  // Ended by a signal: everything is put back, so the signal may now end the
  // process as it would have without the program's handlers.
  if (signo != 0) EndProcessBySignal(signo);
  return code;
}

}  // namespace urok
