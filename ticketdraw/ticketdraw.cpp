/*
 * Runs the ticket draw from the title screens to the last pupil. Main passes Run to
 * RunTextProgram; Run shows the title screens, then repeats DrawForOnePupil until it returns
 * false, or returns at once when graphics could not start. Both parts use the same TextScreen,
 * which also gives the graphic screens their pauses, tones and waits for Enter. The loss of the
 * window travels back as a TitleScreens value and through window_lost to Main, which prints it
 * after RunTextProgram returns.
 */
#include "ticketdraw/ticketdraw.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "graphics/graph.h"
#include "journal/recorder.h"
#include "platform/random.h"
#include "codepage/cp866.h"
#include "runtime/graphics_on_top.h"
#include "runtime/program.h"
#include "screen/colors.h"
#include "screen/text_screen.h"

namespace urok::ticketdraw {
namespace {

using namespace urok::literals;

// The code page byte of a one-letter text, as a key is read.
constexpr unsigned char Byte(std::string_view letter) { return static_cast<unsigned char>(letter[0]); }

constexpr std::string_view kSchool = "Загальноосвiтня школа I-III ступеня"_cp;
constexpr std::string_view kTown = "N 57 м.Оберiжжя"_cp;
constexpr std::string_view kAttestation1 = "Державна пiдсумкова"_cp;
constexpr std::string_view kAttestation2 = "АТЕСТАЦIЯ"_cp;
constexpr std::string_view kSubject = "IНФОРМАТИКА"_cp;
constexpr std::string_view kYear = "2006-2007 н.р."_cp;
constexpr std::string_view kChoice = "Вибiр бiлета"_cp;
constexpr std::string_view kNoGraphics = "ГРАФIЧНИЙ РЕЖИМ НЕ ВСТАНОВЛЕНО  "_cp;

constexpr std::string_view kSurnamePrompt = "Ваше прiзвище  "_cp;
constexpr std::string_view kPress = "Натиснiть, "_cp;
constexpr std::string_view kForTicket = ", для вибору бiлета"_cp;
constexpr std::string_view kEnter = "  <ENTER> "_cp;
constexpr std::string_view kYourTicket = "  Ваш номер бiлета "_cp;
constexpr std::string_view kContinue = "    Продовжити  (Y/N)  "_cp;

// One drawing of a title text: colour, size, pause before it, place, text.
struct TitleText {
  int colour;
  int size;
  int pause_ms;
  int x, y;
  std::string_view text;
};

// The texts of the first screen after its first two, each drawn twice, the
// second copy a little lower and to the right in another colour.
constexpr std::array<TitleText, 9> kFirstScreenTexts = {{
    {3, 2, 300, 47, 31, kSchool},
    {3, 2, 0, 231, 51, kTown},
    {4, 4, 200, 20, 100, kAttestation1},
    {14, 4, 200, 22, 102, kAttestation1},
    {4, 4, 200, 150, 170, kAttestation2},
    {14, 4, 200, 152, 172, kAttestation2},
    {14, 6, 300, 60, 230, kSubject},
    {1, 6, 200, 62, 232, kSubject},
    {8, 2, 200, 200, 400, kYear},
}};

// Colour and size are set before the pause, so only the text itself waits. A zero pause makes no
// Delay call: kTown appears right after the kSchool copy before it.
void DrawTitleText(TextScreen& screen, Graph& graph, const TitleText& t) {
  graph.SetColor(t.colour);
  graph.SetTextStyle(0, 0, t.size);
  if (t.pause_ms > 0) screen.Delay(t.pause_ms);
  graph.OutTextXY(t.x, t.y, t.text);
}

// Enters with the 500 Hz tone of ShowTitleScreens still on and ends it 600 ms after the background
// is drawn. The pauses in the table then add up to 1800 ms of silence before the 666 Hz tone.
void FirstScreen(TextScreen& screen, Graph& graph) {
  graph.ClearDevice();
  graph.SetBkColor(color::kCyan);
  graph.SetFillStyle(kSolidFill, color::kLightGrey);
  graph.Bar(1, 1, 639, 479);
  graph.SetBkColor(color::kGreen);
  graph.SetFillStyle(kCloseDotFill, color::kBlue);
  // Inset by 14 pixels on each side, so the first bar stays visible as a frame.
  graph.Bar(15, 15, 625, 465);
  graph.SetColor(color::kYellow);
  graph.SetTextStyle(0, 0, 2);
  screen.Delay(600);
  screen.NoSound();
  graph.OutTextXY(46, 30, kSchool);
  graph.OutTextXY(230, 50, kTown);
  for (const TitleText& t : kFirstScreenTexts) DrawTitleText(screen, graph, t);
  // The last copy goes in colour index 0, shown in the background colour,
  // while a higher tone sounds.
  graph.SetColor(color::kBlack);
  graph.SetTextStyle(0, 0, 2);
  screen.Sound(666);
  screen.Delay(200);
  graph.OutTextXY(201, 401, kYear);
  screen.NoSound();
  screen.ReadLn();
}

// Its pauses before the tone add up to 200 + 300 + 100 + 200 = 800 ms. The tone starts just before
// the band and must end before ReadLn, or it would sound until Enter.
void SecondScreen(TextScreen& screen, Graph& graph) {
  graph.ClearDevice();
  graph.SetBkColor(color::kWhite);
  graph.SetFillStyle(kEmptyFill, color::kBrown);
  graph.Bar(1, 1, 639, 479);
  graph.SetBkColor(color::kCyan);
  graph.SetFillStyle(kCloseDotFill, color::kLightMagenta);
  graph.Bar(25, 15, 615, 465);
  graph.SetColor(color::kMagenta);
  screen.Delay(200);
  graph.Rectangle(25, 15, 615, 465);
  graph.Rectangle(27, 17, 613, 463);
  graph.SetColor(color::kRed);
  graph.SetTextStyle(0, 0, 6);
  screen.Delay(300);
  graph.OutTextXY(40, 100, kChoice);
  graph.SetColor(color::kMagenta);
  graph.SetTextStyle(0, 0, 6);
  screen.Delay(100);
  graph.OutTextXY(42, 102, kChoice);
  graph.SetBkColor(color::kLightGrey);
  screen.Delay(200);
  screen.Sound(800);
  graph.SetFillStyle(kLineFill, color::kDarkGrey);
  graph.Bar(125, 315, 415, 365);
  screen.Delay(400);
  screen.NoSound();
  screen.ReadLn();
}

}  // namespace

// The tone starts before InitGraph so that it covers the start-up of graphics. FirstScreen turns
// it off on the normal path; the failure and loss branches do it themselves.
TitleScreens ShowTitleScreens(TextScreen& screen, Graph& graph) {
  screen.Sound(500);
  int driver = kDetect;
  int mode = 0;
  graph.InitGraph(driver, mode, "");
  if (graph.GraphResult() != kGrOk) {
    screen.NoSound();
    screen.WriteLn(kNoGraphics);
    return TitleScreens::kNoGraphics;
  }
  // Declared outside the block because on_top has to be gone before graphics is cleared or closed
  // below; the inner scope ends it on both the normal and the lost path.
  bool lost = false;
  {
    // The title screens are what the user sees, and keys typed in the
    // graphics window count as typed.
    GraphicsOnTop on_top(screen, graph);
    // A loss during FirstScreen skips SecondScreen too. Other exceptions pass through to the
    // caller.
    try {
      FirstScreen(screen, graph);
      SecondScreen(screen, graph);
    } catch (const GraphicsLost&) {
      lost = true;
    }
  }
  if (lost) {
    screen.NoSound();  // a tone may have been on when the window went
    graph.CloseGraph();
    return TitleScreens::kWindowLost;
  }
  graph.ClearDevice();
  graph.CloseGraph();
  return TitleScreens::kShown;
}

// The number on the last of the kFrames frames is the ticket; the earlier ones are only shown. A
// full pass reads, for example, Ivan and Enter, Enter to start the draw, Enter after the ticket,
// then N and Enter.
bool DrawForOnePupil(TextScreen& screen, Random& random, journal::Recorder* journal, TicketListener* listener) {
  screen.ClrScr();
  screen.GotoXY(20, 10);
  screen.TextColor(color::kRed);
  screen.Write(kSurnamePrompt);
  screen.TextColor(color::kLightRed);
  const std::string surname = screen.ReadText(kSurnameLength);
  screen.ReadLn();
  screen.Delay(400);
  screen.GotoXY(20, 20);
  screen.TextColor(color::kBrown);
  screen.Write(kPress);
  screen.Write(surname);
  screen.Write(kForTicket);
  screen.TextColor(color::kMagenta + color::kBlink);
  screen.Write(kEnter);
  screen.ReadLn();
  random.Randomize();
  screen.TextBackground(color::kLightGrey);
  screen.ClrScr();
  std::array<double, kFrames> numbers{};
  for (double& number : numbers) {
    number = random.Next(kTickets);
    screen.GotoXY(20, 10);
    screen.TextColor(color::kRed);
    screen.Write(surname);
    screen.TextColor(color::kYellow);
    screen.Write(kYourTicket);
    screen.Delay(100);
    screen.TextColor(color::kLightBlue + color::kBlink);
    screen.Write(' ');
    screen.GotoXY(50, 10);
    // Width 2 with no decimals writes 7 as a space and a 7, and 13 as it is, so a one-digit number
    // covers both digits of the frame before.
    screen.Write(number, 2, 0);
  }
  if (journal && journal->enabled()) {
    screen.Present();  // the pupil sees the ticket before the journal is written
    journal::Record record;
    record.program = "ticketdraw";
    record.surname = cp866::ToUtf8(surname);
    record.ticket = FormatReal(numbers.back(), 0, 0);
    journal->WriteRecord(std::move(record));
  }
  // Presents for itself, since the journal branch above may have been skipped.
  if (listener) {
    screen.Present();
    listener->Drawn(cp866::ToUtf8(surname), static_cast<int>(numbers.back()));
  }
  screen.ReadLn();
  screen.TextColor(color::kBlue);
  screen.GotoXY(20, 23);
  screen.Write(kContinue);
  screen.TextColor(color::kLightGrey);
  // Unsigned, to compare equal with Byte: the capital Cyrillic letter that means yes is 146 in
  // code page 866, which a signed char would hold as -110 and match no case.
  const auto answer = static_cast<unsigned char>(screen.ReadChar());
  screen.ReadLn();
  switch (answer) {
    case 'Y': case 'y': case Byte("Т"_cp): case Byte("т"_cp):
      return true;
    case 'N': case 'n': case Byte("Н"_cp): case Byte("н"_cp):
      return false;
    default:
      screen.ReadLn();  // anything else: one more Enter, then the end
      return false;
  }
}

void Run(ProgramContext& context, bool& window_lost, TicketListener* listener) {
  TextScreen& screen = *context.screen;
  const TitleScreens titles = ShowTitleScreens(screen, context.graphics());
  if (titles == TitleScreens::kNoGraphics) return;
  window_lost = titles == TitleScreens::kWindowLost;
  // Made once, outside the loop, so all pupils draw from the same generator.
  Random random(context.settings.seed);
  while (DrawForOnePupil(screen, random, &context.journal, listener)) {
  }
}

int Main(TicketListener* listener) {
  bool window_lost = false;
  // The lambda holds window_lost by reference, so the value Run sets is still here afterwards. It
  // adds a message but leaves the exit code as it is.
  const int code = RunTextProgram([&](ProgramContext& context) { Run(context, window_lost, listener); });
  // The terminal is restored by now.
  if (window_lost) {
    std::fputs("urok: the graphics window went away unexpectedly; the title screens were cut short\n", stderr);
  }
  return code;
}

}  // namespace urok::ticketdraw
