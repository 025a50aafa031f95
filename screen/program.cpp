#include "screen/program.h"

#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "screen/dump_device.h"
#include "screen/terminal_device.h"

namespace urok {

ProgramContext::ProgramContext(Settings s)
    : settings(std::move(s)), shots(settings.shots_dir), journal(journal::OpenJournal(settings.results)) {}

std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings) {
  // There is no text display in a desktop window: UROK_TEXT=window uses the
  // terminal like the default does.
  if (settings.text != TextMode::kDump) {
    if (auto terminal = OpenTerminalDevice(settings)) return terminal;
  }
  return std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO);
}

int RunTextProgram(const std::function<void(ProgramContext&)>& flow) {
  ProgramContext context(Settings::FromEnvironment());
  context.speaker = MakeSpeaker(context.settings);
  context.device = OpenTextDevice(context.settings);
  context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                            context.speaker.get()});
  const int code = RunProgram([&] { flow(context); });
  context.screen.reset();  // the last screen is shown or dumped, the terminal restored
  // Ctrl-Break, a closed window, a signal or the end of the input left a test
  // unfinished: the teacher sees it was abandoned, with the counts so far.
  context.journal.InterruptAttempt();
  if (code == kExitInputEnded) {
    std::fputs("urok: the input ended while the program was waiting for a typed line\n", stderr);
  }
  if (const std::string report = context.journal.Report(); !report.empty()) std::fputs(report.c_str(), stderr);
  return code;
}

}  // namespace urok
