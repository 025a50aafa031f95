// The surname prompt and the title page.
#include "screen/colors.h"
#include "testrunner/screens.h"
#include "testrunner/texts.h"

namespace urok {

using namespace runner_texts;
using namespace color;

namespace {

constexpr std::size_t kSurnameMax = 255;

}  // namespace

void ShowSurnamePrompt(TextScreen& screen, TestState& state) {
  // In the colours the program started with.
  screen.ClrScr();
  screen.GotoXY(15, 15);
  screen.Write(kSurnamePrompt);
  state.surname = screen.ReadText(kSurnameMax);
  screen.ReadLn();
}

void ShowTitlePage(TextScreen& screen, const TitlePage& page) {
  screen.TextBackground(kBlue);
  screen.ClrScr();

  screen.TextColor(kYellow);
  screen.GotoXY(15, 3);
  screen.WriteLn(kInstitutionLine);

  screen.TextColor(kRed + kBlink);
  screen.GotoXY(29, 8);
  screen.WriteLn(kTestWord);
  screen.TextColor(kLightMagenta + kBlink);
  screen.GotoXY(30, 7);
  screen.WriteLn(kTestWord);

  // The first line starts in column 15; the others start in column 1 of the
  // rows below and are placed by their own leading blanks.
  screen.TextColor(kYellow);
  screen.GotoXY(15, 12);
  for (const std::string_view line : page.texts.title_block) screen.WriteLn(line);

  screen.TextColor(kLightMagenta);
  int row = 15;
  for (const std::string_view line : page.notion_lines) {
    screen.GotoXY(27, row);
    screen.WriteLn(line);
    row += 2;
  }

  // A key already waiting clears all of the above. It is not read here: it
  // starts the line that ends this page.
  screen.Delay(100);
  if (screen.KeyPressed()) screen.ClrScr();

  screen.TextColor(kWhite);
  screen.GotoXY(4, 22);
  screen.WriteLn(page.texts.explanatory_line);
  screen.GotoXY(4, 23);
  screen.WriteLn(kSecondInstruction);

  screen.GotoXY(16, 25);
  screen.TextColor(kLightRed + kBlink);
  screen.Write(kEnterLine);
  screen.ReadLn();
}

}  // namespace urok
