// The exam-ticket draw: two graphic title screens with speaker tones, then a
// text-mode loop in which one pupil after another draws a ticket number.
#pragma once

#include <cstdint>
#include <string>

namespace urok {

class Graph;
class Random;
class TextScreen;
struct ProgramContext;
namespace journal {
class Recorder;
}

namespace ticketdraw {

inline constexpr std::size_t kSurnameLength = 45;
inline constexpr int kFrames = 25;
inline constexpr std::uint32_t kTickets = 21;  // ticket numbers 0..20

enum class TitleScreens {
  kShown,       // both screens shown; graphics has ended
  kNoGraphics,  // graphics could not start: the failure line is on the text screen
  kWindowLost,  // the window went away by itself before the screens were done;
                // the tone is off and graphics has ended
};

// Starts graphics and shows both title screens, each until Enter, then leaves
// graphics. When graphics cannot start it writes the failure line on the text
// screen.
TitleScreens ShowTitleScreens(TextScreen& screen, Graph& graph);

// Told of each ticket as soon as its number stands still, as data: a page
// reads it out once instead of every number the draw rolls through.
class TicketListener {
 public:
  virtual ~TicketListener() = default;
  // The surname as typed (UTF-8) and the ticket drawn.
  virtual void Drawn(const std::string& surname, int ticket) = 0;
};

// One pass of the draw loop. Returns true when the pupil asked to go on. With
// a journal, the ticket is recorded as soon as its number stands still; a
// listener is told of it then.
bool DrawForOnePupil(TextScreen& screen, Random& random, journal::Recorder* journal = nullptr,
                     TicketListener* listener = nullptr);

// The whole program. `window_lost` is set when the graphics window went away
// by itself during the title screens: the draw loop then goes on in the
// terminal (the draw is what the lesson needs; the title screens only open
// it), and the program reports the loss once the terminal is restored.
void Run(ProgramContext& context, bool& window_lost, TicketListener* listener = nullptr);

// main(): runs the program and returns its exit code.
int Main(TicketListener* listener = nullptr);

}  // namespace ticketdraw
}  // namespace urok
