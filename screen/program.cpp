#include "screen/program.h"

#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "screen/dump_device.h"
#include "screen/terminal_device.h"

namespace urok {

ProgramContext::ProgramContext(Settings s) : settings(std::move(s)), shots(settings.shots_dir) {}

std::unique_ptr<TextDevice> OpenTextDevice(const Settings& settings) {
  // There is no text display in a desktop window: UROK_TEXT=window uses the
  // terminal like the default does.
  if (settings.text != TextMode::kDump) {
    if (auto terminal = OpenTerminalDevice(settings)) return terminal;
  }
  return std::make_unique<DumpDevice>(STDIN_FILENO, STDOUT_FILENO);
}

int RunTextProgram(const std::function<void(ProgramContext&)>& flow) {
  std::optional<Settings> settings;
  if (const int code = RunProgram([&] { settings = Settings::FromEnvironment(); })) return code;
  ProgramContext context(std::move(*settings));
  context.speaker = MakeSpeaker(context.settings);
  context.device = OpenTextDevice(context.settings);
  context.screen.emplace(*context.device, TextScreenOptions{context.settings.fast, &context.shots,
                                                            context.speaker.get()});
  const int code = RunProgram([&] { flow(context); });
  context.screen.reset();  // the last screen is shown or dumped, the terminal restored
  if (code == kExitInputEnded) {
    std::fputs("urok: the input ended while the program was waiting for a typed line\n", stderr);
  }
  return ReportLostShots(context.shots, code);
}

}  // namespace urok
