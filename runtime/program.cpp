#include "runtime/program.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "devices/keys/key_pump.h"
#include "platform/exit.h"
#include "platform/std_streams.h"
#include "runtime/devices.h"
#include "runtime/graphics_devices.h"

namespace urok {

ProgramContext::ProgramContext(Settings s)
    : keys_(std::make_unique<KeyPump>()),
      settings(std::move(s)),
      shots(settings.shots_dir),
      journal(OpenResults(settings)) {}

ProgramContext::~ProgramContext() = default;

Graph& ProgramContext::graphics() {
  if (!graph_) graph_ = MakeGraph(settings, shots, text_window_graphics_, keys_.get());
  return *graph_;
}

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
    context.speaker = OpenSpeaker(context.settings);
    std::string why_not;
    context.device = OpenTextDevice(context.settings, *context.keys_, why_not);
    if (!context.device) {
      std::fprintf(stderr, "urok: UROK_TEXT=window: the window cannot open: %s\n", why_not.c_str());
      return kExitNoWindow;
    }
    // Text in a window: the run's graphics shows in the same window.
    context.text_window_graphics_ = SameWindowGraphics(*context.device);
    context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                              context.speaker.get(), TextPictureShots()});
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
    KeepLastScreen(*context.device, signo == 0 && code != kExitBreak);
    context.screen.reset();  // the last screen is shown or dumped
    // Ctrl-Break, a closed window, a signal or the end of the input left a
    // test unfinished: the teacher sees it was abandoned, with the counts so far.
    context.journal.InterruptAttempt();
    // Answers still on their way to a lab sitting: a short wait, then the spool.
    context.journal.Finish();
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
