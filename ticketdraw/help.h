// --help of ticketdraw: what the draw is and its keys.
#pragma once

#include "platform/command_line.h"
#include "screen/editing_keys.h"

namespace urok::ticketdraw {

// A row holds the key, then its meaning in Ukrainian and in English. Where the key label itself
// differs by language, a bar separates the Ukrainian form from the English one. Т and Н are
// Cyrillic letters; the draw does not take Latin T and H for them.
inline constexpr HelpRow kKeys[] = {
    {"Enter", "далі із заставки; витягнути білет; далі після білета",
     "go on from a title screen; draw the ticket; go on after it"},
    {"прізвище, Enter|surname, Enter", "прізвище учня перед жеребкуванням", "the pupil's surname before the draw"},
    {"Y або Т, Enter|Y or Т, Enter", "наступний учень", "the next pupil"},
    {"N або Н, Enter|N or Н, Enter", "завершити", "finish"},
};

// Lines are broken by hand, and the help test allows 79 columns in either language.
inline constexpr ProgramHelp kHelp{
    .about_uk = "Жеребкування екзаменаційних білетів: дві графічні заставки зі звуком, потім\n"
                "для кожного учня прізвище і випадковий білет від 0 до 20.\n",
    .about_en = "The exam-ticket draw: two graphic title screens with tones, then for one\n"
                "pupil after another a surname and a random ticket from 0 to 20.\n",
    .keys = kKeys,
    .editing_keys = kEditingKeysHelp,
};

}  // namespace urok::ticketdraw
