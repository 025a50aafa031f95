#include "runtime/program.h"

#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "platform/std_streams.h"
#include "runtime/graphics_devices.h"
#include "devices/dump/dump_device.h"
#include "devices/terminal/terminal_device.h"
#ifdef __EMSCRIPTEN__
#include "web/browser.h"
#endif

namespace urok {

ProgramContext::ProgramContext(Settings s)
    : settings(std::move(s)), shots(settings.shots_dir), journal(journal::OpenJournal(settings.results)) {}

Graph& ProgramContext::graphics() {
  if (!graph_) graph_ = MakeGraph(settings, shots);
  return *graph_;
}

namespace {

// The display UROK_TEXT asks for: the terminal when standard input and output
// are terminals that can place the cursor, otherwise the headless dump.
std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings) {
#ifdef __EMSCRIPTEN__
  // In a web page the page is the display, whatever UROK_TEXT says.
  (void)settings;
  return web::OpenTextDevice();
#else
  // There is no text display in a desktop window: UROK_TEXT=window uses the
  // terminal like the default does.
  if (settings.text != TextMode::kDump) {
    if (auto terminal = OpenTerminalDevice(settings)) return terminal;
  }
  auto dump = std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO);
  dump->CatchBreak();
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
    context.device = OpenTextDevice(context.settings);
    context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                              context.speaker.get()});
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
