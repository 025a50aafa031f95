// Writes to standard output the frames that draw a run of changing screens
// (boxes, Cyrillic text, colours, blanks, random edits), as the terminal
// display would send them, and the last screen's text to the file named by
// the first argument. Shown in a real terminal, that terminal's screen must
// then read exactly as the file: the encoder's shortcuts (cursor moves,
// erases, repeats, rewritten gaps) land where they should.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "codepage/cp866.h"
#include "testing/scripted_device.h"
#include "devices/terminal/terminal_charset.h"
#include "devices/terminal/terminal_output.h"
#include "screen/text_screen.h"

using namespace urok::literals;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  urok::ScriptedDevice device;
  urok::TextScreen screen(device);
  const urok::Charset charset("UTF-8");
  urok::ScreenEncoder encoder(charset, {.color = true, .repeat = true});
  std::string out;

  screen.TextBackground(3);
  screen.ClrScr();
  std::string line("╔"_cp);
  for (int i = 0; i < 78; ++i) line += "═"_cp;
  line += "╗"_cp;
  screen.Write(line);
  out += encoder.Frame(screen.image());

  std::mt19937 random(866);
  const std::string_view words[] = {"Питання"_cp, "вiдповiдь"_cp, "----------"_cp, "          "_cp,
                                    "║"_cp,       "░▒▓█"_cp,      "x"_cp,          "Їжак є"_cp};
  const int steps = argc > 2 ? std::atoi(argv[2]) : 200;
  for (int step = 0; step < steps; ++step) {
    const int x1 = static_cast<int>(random() % 80) + 1;
    const int y1 = static_cast<int>(random() % 25) + 1;
    const int x2 = std::min(80, x1 + static_cast<int>(random() % 40));
    const int y2 = std::min(25, y1 + static_cast<int>(random() % 6));
    screen.Window(x1, y1, x2, y2);
    screen.TextBackground(static_cast<int>(random() % 8));
    screen.TextColor(static_cast<int>(random() % 16) + (random() % 5 == 0 ? 128 : 0));
    if (random() % 4 == 0) screen.ClrScr();
    for (int k = static_cast<int>(random() % 4); k >= 0; --k) screen.Write(words[random() % 8]);
    if (random() % 3 == 0) out += encoder.Frame(screen.image());
  }
  out += encoder.Frame(screen.image());
  std::ofstream(argv[1]) << urok::ScreenText(screen.image());
  return write(STDOUT_FILENO, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
}
