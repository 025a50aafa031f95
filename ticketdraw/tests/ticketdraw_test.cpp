#include "ticketdraw/ticketdraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graph.h"
#include "platform/exit.h"
#include "platform/random.h"
#include "platform/shots.h"
#include "codepage/cp866.h"
#include "testing/scripted_device.h"
#include "screen/text_screen.h"

namespace urok {
namespace {

using namespace urok::literals;

std::uint8_t Attr(const ScreenImage& image, int x, int y) { return image.at(x - 1, y - 1).attr; }

// The ticket number a pass left at columns 50-51 of row 10.
int TicketShown(const ScreenImage& image) {
  const std::string row = RowBytes(image, 10);
  return std::stoi(row.substr(49, 2));
}

struct Pass {
  const char* name;
  std::vector<std::string> lines;  // surname, Enter, Enter, answer, [extra Enter]
  bool goes_on;
  std::size_t left_over;  // lines still waiting afterwards
};

class DrawLoop : public ::testing::TestWithParam<Pass> {};

TEST_P(DrawLoop, AnswersDecideWhetherToGoOn) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(7u);
  for (const auto& line : GetParam().lines) device.TypeLine(line);
  device.TypeLine("sentinel");
  EXPECT_EQ(ticketdraw::DrawForOnePupil(screen, random), GetParam().goes_on) << GetParam().name;
  EXPECT_EQ(device.waiting(), GetParam().left_over + 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DrawLoop,
    ::testing::Values(Pass{"Y", {"Ivan", "", "", "Y"}, true, 0}, Pass{"y", {"Ivan", "", "", "yes"}, true, 0},
                      Pass{"Te", {"Ivan", "", "", "Т"}, true, 0}, Pass{"te", {"Ivan", "", "", "так"}, true, 0},
                      Pass{"N", {"Ivan", "", "", "N"}, false, 0}, Pass{"n", {"Ivan", "", "", "no"}, false, 0},
                      Pass{"En", {"Ivan", "", "", "Н"}, false, 0}, Pass{"en", {"Ivan", "", "", "нi"}, false, 0},
                      // Anything else, or an empty line, takes one more Enter.
                      Pass{"other", {"Ivan", "", "", "q", "x"}, false, 0},
                      Pass{"empty", {"Ivan", "", "", "", ""}, false, 0},
                      // Latin look-alikes of the Cyrillic letters are other characters.
                      Pass{"latin H", {"Ivan", "", "", "H", ""}, false, 0},
                      Pass{"latin T", {"Ivan", "", "", "T", ""}, false, 0}),
    [](const ::testing::TestParamInfo<Pass>& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) if (c == ' ') c = '_';
      return name;
    });

TEST(DrawLoop, ScreensOfOnePass) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(3u);
  device.TypeLine("Петренко");
  device.TypeLine("");
  device.TypeLine("");
  device.TypeLine("N");
  ticketdraw::DrawForOnePupil(screen, random);
  const ScreenImage& image = screen.image();
  EXPECT_EQ(RowBytes(image, 10).substr(0, 49), std::string(19, ' ') + std::string("Петренко  Ваш номер бiлета "_cp) + "   ");
  EXPECT_EQ(Attr(image, 20, 10), 0x74);  // red surname on light grey
  EXPECT_EQ(Attr(image, 30, 10), 0x7E);  // yellow text
  EXPECT_EQ(Attr(image, 50, 10), 0xF9);  // blinking light blue number
  EXPECT_EQ(Attr(image, 51, 10), 0xF9);
  EXPECT_EQ(RowText(image, 23), "                       Продовжити  (Y/N)  N");
  EXPECT_EQ(Attr(image, 24, 23), 0x71);
  // The answer echoes light grey on light grey.
  EXPECT_EQ(Attr(image, 43, 23), 0x77);
  EXPECT_EQ(image.at(42, 22).ch, 'N');
  const int ticket = TicketShown(image);
  EXPECT_GE(ticket, 0);
  EXPECT_LE(ticket, 20);
}

TEST(DrawLoop, PromptScreenAndLongSurname) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(3u);
  const std::string sixty(60, 'S');
  device.TypeLine(sixty);
  device.TypeLine("");
  device.TypeLine("");
  device.TypeLine("N");
  // Stop right after the prompt line with the surname is drawn: Ctrl-C at the
  // second wait leaves that screen for inspection.
  ScriptedDevice probe;
  TextScreen probe_screen(probe);
  probe.TypeLine(sixty);
  probe.Type("\x03");
  EXPECT_THROW(ticketdraw::DrawForOnePupil(probe_screen, random), ProgramExit);
  const ScreenImage& prompt = probe.shown();
  EXPECT_EQ(RowText(prompt, 10), "                   Ваше прiзвище  " + sixty.substr(0, 46));
  EXPECT_EQ(RowText(prompt, 11), sixty.substr(46));
  EXPECT_EQ(Attr(prompt, 35, 10), 0x0C);  // light red echo on the start-up background
  // The surname is cut to 45 characters; the line runs on into row 21.
  const std::string line = cp866::FromUtf8("Натиснiть, " + std::string(45, 'S') + ", для вибору бiлета  <ENTER> ");
  EXPECT_EQ(RowBytes(prompt, 20), std::string(19, ' ') + line.substr(0, 61));
  EXPECT_EQ(RowBytes(prompt, 21).substr(0, line.size() - 61), line.substr(61));

  ticketdraw::DrawForOnePupil(screen, random);
  // The number at columns 50-51 covers part of the 45 characters kept.
  const std::string row = RowBytes(screen.image(), 10);
  EXPECT_EQ(row.substr(19, 30), std::string(30, 'S'));
  EXPECT_EQ(row.substr(51, 13), std::string(13, 'S'));
  EXPECT_EQ(row.substr(64, 16), "  Ваш номер бiле"_cp);
  EXPECT_EQ(RowBytes(screen.image(), 11).substr(0, 3), "та "_cp);
}

TEST(DrawLoop, EmptySurname) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(5u);
  for (const char* line : {"", "", "", "n"}) device.TypeLine(line);
  ticketdraw::DrawForOnePupil(screen, random);
  EXPECT_EQ(RowBytes(screen.image(), 10).substr(0, 38), std::string(21, ' ') + std::string("Ваш номер бiлета "_cp));
}

TEST(DrawLoop, TicketNumbersStayInRangeAndAreUniform) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(11u);
  std::vector<int> counts(21);
  constexpr int kPasses = 200;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const char* line : {"Ivan", "", "", pass + 1 < kPasses ? "y" : "n"}) device.TypeLine(line);
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    ticketdraw::DrawForOnePupil(screen, random);
    const int ticket = TicketShown(screen.image());
    ASSERT_GE(ticket, 0);
    ASSERT_LE(ticket, 20);
    ++counts[static_cast<std::size_t>(ticket)];
  }
  // Chi-square over the last frames of 200 passes, 20 degrees of freedom:
  // 45.3 is the 0.1 % point.
  double chi = 0;
  const double expected = kPasses / 21.0;
  for (const int c : counts) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 45.3);
}

// The tickets shown by `passes` pupils in a row, with the given seed.
std::vector<int> TicketsShown(std::uint32_t seed, int passes) {
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(seed);
  for (int pass = 0; pass < passes; ++pass) {
    for (const char* line : {"Ivan", "", "", pass + 1 < passes ? "y" : "n"}) device.TypeLine(line);
  }
  std::vector<int> tickets;
  for (int pass = 0; pass < passes; ++pass) {
    ticketdraw::DrawForOnePupil(screen, random);
    tickets.push_back(TicketShown(screen.image()));
  }
  return tickets;
}

// A fixed seed gives one exact sequence of tickets: a draw that shifted or
// narrowed its range (1 to 20, 0 to 19) would change it even where the
// counts still look uniform.
TEST(DrawLoop, TicketsOfAFixedSeedArePinned) {
  EXPECT_EQ(TicketsShown(2026u, 30), (std::vector<int>{18, 12, 0, 20, 2, 10, 12, 19, 8, 16, 19, 3, 6, 17, 4, 18,
                                                         0, 10, 12, 9, 16, 3, 13, 17, 12, 5, 20, 19, 19, 19}));
}

// Both ends of the range come up: ticket 0 and ticket 20 are drawn.
TEST(DrawLoop, EveryTicketFromZeroToTwentyIsDrawn) {
  const std::vector<int> tickets = TicketsShown(13u, 2000);
  std::vector<int> counts(21);
  for (const int ticket : tickets) {
    ASSERT_GE(ticket, 0);
    ASSERT_LE(ticket, 20);
    ++counts[static_cast<std::size_t>(ticket)];
  }
  for (std::size_t t = 0; t < counts.size(); ++t) EXPECT_GT(counts[t], 0) << "ticket " << t;
}

// A listener hears each pupil's ticket once, the number left standing on the
// screen, not the numbers rolled through before it.
TEST(DrawLoop, AListenerHearsEachTicketOnceItStandsStill) {
  struct Heard final : ticketdraw::TicketListener {
    void Drawn(const std::string& surname, int ticket) override { told.emplace_back(surname, ticket); }
    std::vector<std::pair<std::string, int>> told;
  } heard;
  ScriptedDevice device;
  TextScreen screen(device);
  Random random(2026u);
  for (const char* line : {"Петренко", "", "", "y", "Ivan", "", "", "n"}) device.TypeLine(line);
  std::vector<int> shown;
  for (int pass = 0; pass < 2; ++pass) {
    ticketdraw::DrawForOnePupil(screen, random, nullptr, &heard);
    shown.push_back(TicketShown(screen.image()));
  }
  ASSERT_EQ(heard.told.size(), 2u);
  EXPECT_EQ(heard.told[0], std::make_pair(std::string("Петренко"), shown[0]));
  EXPECT_EQ(heard.told[1], std::make_pair(std::string("Ivan"), shown[1]));
  EXPECT_EQ(shown, (std::vector<int>{18, 12}));  // the pinned draw of this seed
}

// A display that keeps every frame it is shown.
class RecordingDisplay : public GraphicsDisplay {
 public:
  explicit RecordingDisplay(std::vector<IndexedFrame>& frames) : frames_(frames) {}
  void Present(const IndexedFrame& frame) override { frames_.push_back(frame); }

 private:
  std::vector<IndexedFrame>& frames_;
};

TEST(TitleScreens, FramesAtTheTwoWaits) {
  ShotWriter shots("");
  std::vector<IndexedFrame> frames;
  Graph graph(shots, [&] { return std::make_unique<RecordingDisplay>(frames); });
  ScriptedDevice device;
  TextScreen screen(device);
  device.TypeLine("");
  device.TypeLine("");
  ASSERT_EQ(ticketdraw::ShowTitleScreens(screen, graph), ticketdraw::TitleScreens::kShown);
  EXPECT_FALSE(graph.IsActive());
  EXPECT_EQ(device.NowMs(), (600 + 300 + 200 * 4 + 300 + 200 * 3) + (200 + 300 + 100 + 200 + 400));

  // The colour index 0 is shown in, frame by frame: green on the first screen
  // (cyan is replaced before anything is shown), then cyan and light grey on
  // the second (white likewise).
  std::vector<int> backgrounds;
  for (const auto& f : frames) {
    if (backgrounds.empty() || backgrounds.back() != f.background) backgrounds.push_back(f.background);
  }
  EXPECT_EQ(backgrounds, (std::vector<int>{2, 3, 7}));

  // The last frame shown with each background is that screen finished.
  const IndexedFrame* first = nullptr;
  const IndexedFrame* second = nullptr;
  for (const auto& f : frames) {
    if (f.background == 2) first = &f;
    if (f.background == 7) second = &f;
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // First screen: index 0 shows green on the top row and left column, light
  // grey border, blue dots on green inside.
  EXPECT_EQ(first->at(0, 0), 0);
  EXPECT_EQ(first->at(5, 5), 7);
  EXPECT_EQ(first->at(639, 479), 7);
  int blue = 0, clear = 0;
  for (int y = 300; y < 380; ++y) {
    for (int x = 300; x < 600; ++x) {
      const auto index = first->at(x, y);
      blue += index == 1;
      clear += index == 0;
    }
  }
  EXPECT_GT(blue, 1000);
  EXPECT_GT(clear, 1000);
  EXPECT_EQ(blue + clear, 80 * 300);
  // Second screen: a double magenta frame, the grey band of lines below the title.
  EXPECT_EQ(second->at(25, 200), 5);
  EXPECT_EQ(second->at(27, 200), 5);
  EXPECT_EQ(second->at(320, 15), 5);
  EXPECT_EQ(second->at(320, 17), 5);
  int band_rows = 0;
  for (int y = 315; y <= 365; ++y) band_rows += second->at(200, y) == 8;
  EXPECT_GT(band_rows, 0);
  EXPECT_LT(band_rows, 51);
  EXPECT_EQ(second->at(5, 5), 0);  // surround in index 0, shown light grey
}

// A window that goes away by itself after `presents_left` frames.
class DyingDisplay : public GraphicsDisplay {
 public:
  DyingDisplay(int presents_left, int& closes) : presents_left_(presents_left), closes_(closes) {}
  void Present(const IndexedFrame&) override { --presents_left_; }
  bool Lost() override { return presents_left_ < 0; }
  void Close() override { ++closes_; }

 private:
  int presents_left_;
  int& closes_;
};

// The window dies at some wait of the title screens: the screens are cut
// short there, no typed line is taken for them, and graphics ends.
TEST(TitleScreens, AWindowThatGoesAwayCutsThemShort) {
  struct Case {
    int presents;           // frames shown before the loss
    bool first_screen_done; // an Enter was typed for the first screen
  };
  // At once (in the first pause, the tone on), at the first Enter wait, and
  // in a pause of the second screen.
  for (const auto [presents, first_screen_done] : {Case{0, false}, Case{10, false}, Case{13, true}}) {
    ShotWriter shots("");
    int closes = 0;
    Graph graph(shots, [&] { return std::make_unique<DyingDisplay>(presents, closes); });
    ScriptedDevice device;
    TextScreen screen(device);
    if (first_screen_done) device.TypeLine("");
    device.TypeLine("surname");
    EXPECT_EQ(ticketdraw::ShowTitleScreens(screen, graph), ticketdraw::TitleScreens::kWindowLost) << presents;
    EXPECT_FALSE(graph.IsActive());
    EXPECT_EQ(closes, 1);
    // The typed line is still there for the draw loop.
    EXPECT_EQ(screen.ReadText(45), "surname") << presents;
  }
}

TEST(TitleScreens, NoGraphicsWritesTheFailureLine) {
  ShotWriter shots("");
  Graph graph(shots);  // no display
  ScriptedDevice device;
  TextScreen screen(device);
  EXPECT_EQ(ticketdraw::ShowTitleScreens(screen, graph), ticketdraw::TitleScreens::kNoGraphics);
  EXPECT_EQ(RowText(screen.image(), 1), "ГРАФIЧНИЙ РЕЖИМ НЕ ВСТАНОВЛЕНО");
  EXPECT_EQ(RowBytes(screen.image(), 1).substr(30, 2), "  ");
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(Attr(screen.image(), 1, 1), 0x07);
}

}  // namespace
}  // namespace urok
