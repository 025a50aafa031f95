// The terminal display's output against ncurses drawing the same frames for
// the same terminal type (xterm-256color): bytes sent and time taken, for a
// whole question screen from scratch and for the change from one question to
// the next, and for the changes from question 1 to 2 and 2 to 3 of a real
// infotest_a run (its screens replayed as a pupil types, key by key). The
// counters "bytes" are per frame or change; lower is better.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <string>

#include "editions/editions.h"
#include "codepage/cp866.h"
#include "testing/scripted_device.h"
#include "devices/terminal/terminal_charset.h"
#include "devices/terminal/terminal_output.h"
#include "screen/text_screen.h"
#include "testing/recorded_run.h"

namespace {

using namespace urok::literals;

// A question screen as the tests show them: a cyan screen in a double frame,
// a yellow heading, the question in white, the options in blue, the prompt.
urok::ScreenImage Question(int number) {
  urok::ScriptedDevice device;
  urok::TextScreen screen(device);
  screen.TextBackground(3);
  screen.TextColor(15);
  screen.ClrScr();
  std::string top = std::string("╔"_cp);
  std::string middle = std::string("║"_cp);
  std::string bottom = std::string("╚"_cp);
  for (int i = 0; i < 78; ++i) {
    top += "═"_cp;
    middle += ' ';
    bottom += "═"_cp;
  }
  top += "╗"_cp;
  middle += "║"_cp;
  bottom += "╝"_cp;
  screen.Window(1, 1, 80, 25);
  screen.Write(top);
  for (int row = 2; row < 24; ++row) screen.Write(middle);
  screen.Write(bottom);
  screen.Window(3, 2, 78, 23);
  screen.TextColor(14);
  screen.GotoXY(30, 2);
  screen.Write("Питання "_cp);
  screen.Write(std::int64_t{number}, 0);
  screen.TextColor(15);
  screen.GotoXY(3, 5);
  if (number % 2 == 1) {
    screen.WriteLn("  Яка з наведених одиниць є найменшою одиницею"_cp);
    screen.WriteLn("  вимiрювання кiлькостi iнформацiї?"_cp);
  } else {
    screen.WriteLn("  Який пристрiй призначений для введення текстової"_cp);
    screen.WriteLn("  iнформацiї в комп'ютер?"_cp);
  }
  screen.TextColor(1);
  for (int option = 1; option <= 4; ++option) {
    screen.GotoXY(6, 9 + 2 * option);
    screen.Write(std::int64_t{option}, 0);
    screen.Write(" - "_cp);
    static const std::array<std::string_view, 8> kOptions = {
        "байт"_cp, "бiт"_cp, "кiлобайт"_cp, "мегабайт"_cp,
        "монiтор"_cp, "клавiатура"_cp, "принтер"_cp, "модем"_cp};
    screen.Write(kOptions[static_cast<std::size_t>((number % 2 == 1 ? 0 : 4) + option - 1)]);
  }
  screen.TextColor(0);
  screen.GotoXY(3, 21);
  screen.Write("Ваша вiдповiдь (номер): "_cp);
  return screen.image();
}

const urok::ScreenImage& FirstQuestion() {
  static const urok::ScreenImage image = Question(1);
  return image;
}
const urok::ScreenImage& SecondQuestion() {
  static const urok::ScreenImage image = Question(2);
  return image;
}

int DevNull() {
  static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

const urok::Charset& Utf8() {
  static const urok::Charset charset("UTF-8");
  return charset;
}

const urok::OutputOptions kXterm{.color = true, .repeat = urok::TerminalRepeats("xterm-256color")};

void Ours_FullScreen(benchmark::State& state) {
  urok::ScreenEncoder encoder(Utf8(), kXterm);
  std::size_t bytes = 0;
  for (auto _ : state) {
    encoder.Invalidate();
    const std::string frame = encoder.Frame(FirstQuestion());
    bytes = frame.size();
    benchmark::DoNotOptimize(write(DevNull(), frame.data(), frame.size()));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ours_FullScreen);

void Ours_NextQuestion(benchmark::State& state) {
  urok::ScreenEncoder encoder(Utf8(), kXterm);
  encoder.Frame(FirstQuestion());
  std::size_t bytes = 0;
  bool second = true;
  for (auto _ : state) {
    const std::string frame = encoder.Frame(second ? SecondQuestion() : FirstQuestion());
    if (second) bytes = frame.size();  // the figure is the first question into the second
    second = !second;
    benchmark::DoNotOptimize(write(DevNull(), frame.data(), frame.size()));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ours_NextQuestion);

// Every screen of a whole infotest_a run, as presented.
const urok::testing::RecordedRun& RealRun() {
  static const auto run = urok::testing::RecordRun(urok::editions::EditionOf("infotest_a"));
  return *run;
}

// The change from the screen of question n (its answer typed) to question
// n + 1: the encoder as it stands after the run's earlier frames is copied
// afresh for each iteration.
void Ours_RealQuestionChange(benchmark::State& state) {
  const auto& frames = RealRun().frames();
  const auto [first, end] = RealRun().QuestionChange(static_cast<int>(state.range(0)));
  urok::ScreenEncoder before(Utf8(), kXterm);
  for (std::size_t k = 0; k < first; ++k) before.Frame(frames[k]);
  std::size_t bytes = 0;
  for (auto _ : state) {
    urok::ScreenEncoder encoder = before;
    bytes = 0;
    for (std::size_t k = first; k < end; ++k) {
      const std::string frame = encoder.Frame(frames[k]);
      bytes += frame.size();
      benchmark::DoNotOptimize(write(DevNull(), frame.data(), frame.size()));
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ours_RealQuestionChange)->ArgName("question")->Arg(1)->Arg(2);

// ncurses on a terminal of type xterm-256color. Timed runs write to
// /dev/null; a counting run writes to a file to measure each refresh.
class Curses {
 public:
  explicit Curses(bool counting) {
    std::setlocale(LC_ALL, "C.UTF-8");
    out_ = counting ? std::tmpfile() : std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    set_term(screen_);
    resizeterm(25, 80);
    start_color();
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>(Ansi(fg)), static_cast<short>(Ansi(bg)));
      }
    }
    refresh();
  }
  ~Curses() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  // The ANSI colour number of a PC colour (the same order change as ours).
  static int Ansi(int pc) {
    static constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcToAnsi[static_cast<std::size_t>(pc & 7)] + (pc & 8);
  }
  void Draw(const urok::ScreenImage& image) {
    for (int y = 0; y < urok::ScreenImage::kRows; ++y) {
      for (int x = 0; x < urok::ScreenImage::kColumns; ++x) {
        const urok::Cell cell = image.at(x, y);
        const wchar_t text[2] = {static_cast<wchar_t>(urok::cp866::ScreenCodePoint(cell.ch)), 0};
        cchar_t cc;
        const short pair = static_cast<short>(1 + ((cell.attr >> 4) & 7) * 16 + (cell.attr & 0x0F));
        setcchar(&cc, text, (cell.attr & 0x80) ? A_BLINK : A_NORMAL, pair, nullptr);
        mvadd_wch(y, x, &cc);
      }
    }
    move(image.cursor_y, image.cursor_x);
  }
  // Refreshes; returns the bytes ncurses sent (when counting).
  long Refresh(bool from_scratch) {
    std::fflush(out_);
    const off_t before = lseek(fileno(out_), 0, SEEK_CUR);
    if (from_scratch) clearok(curscr, TRUE);
    refresh();
    std::fflush(out_);
    return static_cast<long>(lseek(fileno(out_), 0, SEEK_CUR) - before);
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

long CursesBytes(bool next_question) {
  Curses curses(true);
  curses.Draw(FirstQuestion());
  if (!next_question) return curses.Refresh(true);
  curses.Refresh(false);
  curses.Draw(SecondQuestion());
  return curses.Refresh(false);
}

// The bytes ncurses sends for the change from question n to n + 1 of the
// real run, all the run's earlier frames refreshed before.
long CursesRealChangeBytes(int n) {
  const auto& frames = RealRun().frames();
  const auto [first, end] = RealRun().QuestionChange(n);
  Curses curses(true);
  long bytes = 0;
  for (std::size_t k = 0; k < end; ++k) {
    curses.Draw(frames[k]);
    const long sent = curses.Refresh(false);
    if (k >= first) bytes += sent;
  }
  return bytes;
}

void Ncurses_FullScreen(benchmark::State& state) {
  const long bytes = CursesBytes(false);
  Curses curses(false);
  for (auto _ : state) {
    curses.Draw(FirstQuestion());
    curses.Refresh(true);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ncurses_FullScreen);

void Ncurses_NextQuestion(benchmark::State& state) {
  const long bytes = CursesBytes(true);
  Curses curses(false);
  curses.Draw(FirstQuestion());
  curses.Refresh(false);
  bool second = true;
  for (auto _ : state) {
    curses.Draw(second ? SecondQuestion() : FirstQuestion());
    second = !second;
    curses.Refresh(false);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ncurses_NextQuestion);

// ncurses cannot be copied at a point of the run: the time is that of going
// back and forth between the two screens of the change, the bytes those of
// the change alone.
void Ncurses_RealQuestionChange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const long bytes = CursesRealChangeBytes(n);
  const auto& frames = RealRun().frames();
  const auto [first, end] = RealRun().QuestionChange(n);
  Curses curses(false);
  for (std::size_t k = 0; k < first; ++k) curses.Draw(frames[k]);
  curses.Refresh(false);
  bool forth = true;
  for (auto _ : state) {
    curses.Draw(frames[forth ? end - 1 : first - 1]);
    forth = !forth;
    curses.Refresh(false);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ncurses_RealQuestionChange)->ArgName("question")->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
