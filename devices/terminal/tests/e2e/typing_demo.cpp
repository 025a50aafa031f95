// A small text program for the terminal tests: a cyan screen with a blue
// window, a surname typed with the line editor, the text shown back in
// blinking yellow, and a last Enter to end.
#include "codepage/cp866.h"
#include "runtime/program.h"

using namespace urok::literals;

int main() {
  return urok::RunTextProgram([](urok::ProgramContext& context) {
    urok::TextScreen& screen = *context.screen;
    screen.TextBackground(3);
    screen.TextColor(0);
    screen.ClrScr();
    screen.Write("  Перевiрка термiналу"_cp);
    screen.Window(5, 3, 24, 8);  // twenty columns: a long line wraps
    screen.TextBackground(1);
    screen.TextColor(14);
    screen.ClrScr();
    screen.Write("Прiзвище: "_cp);
    const std::string surname = screen.ReadText(255);
    screen.ReadLn();
    screen.Window(1, 10, 80, 25);
    screen.TextBackground(4);
    screen.TextColor(14 + 128);
    screen.Write("Ви ввели: "_cp);
    screen.TextColor(15);
    screen.Write(surname);
    screen.WriteLn();
    screen.ReadLn();
  });
}
