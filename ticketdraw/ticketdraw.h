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

// Starts graphics and shows both title screens, each until Enter, then leaves
// graphics. When graphics cannot start it writes the failure line on the text
// screen and returns false.
bool ShowTitleScreens(TextScreen& screen, Graph& graph);

// One pass of the draw loop. Returns true when the pupil asked to go on. With
// a journal, the ticket is recorded as soon as its number stands still.
bool DrawForOnePupil(TextScreen& screen, Random& random, journal::Recorder* journal = nullptr);

// The whole program.
void Run(ProgramContext& context);

}  // namespace ticketdraw
}  // namespace urok
