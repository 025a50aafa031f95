// --help of pcpicture and rings: what each draws and its keys.
#pragma once

#include "platform/command_line.h"

namespace urok {

// Holds the --help text of the two programs, in Ukrainian and English, as constants that each main
// passes to HandleCommandLine. A key table stands before the ProgramHelp that names it.
inline constexpr HelpRow kPcPictureKeys[] = {
    {"будь-яка клавіша|any key", "у вікні малюнка: закрити його (або закрийте вікно)",
     "in the picture's window: close it (or close the window)"},
};

// The listed key acts on the picture's window, because RunPcPicture itself returns without waiting
// for input.
inline constexpr ProgramHelp kPcPictureHelp{
    .about_uk = "Малює лінійний малюнок персонального комп'ютера і одразу завершується;\n"
                "малюнок лишається у своєму вікні.\n",
    .about_en = "Draws a line picture of a personal computer set and ends at once; the\n"
                "picture stays in its window.\n",
    .keys = kPcPictureKeys,
};

// These key names carry no '|' with a second form, as they read the same in both languages.
inline constexpr HelpRow kRingsKeys[] = {
    {"Enter", "у терміналі: завершити програму; малюнок лишається, доки в його вікні не натиснуть клавішу",
     "in the terminal: end the program; the picture stays until a key is pressed in its window"},
    {"Ctrl-C", "негайно перервати програму", "end the program at once"},
};

inline constexpr ProgramHelp kRingsHelp{
    .about_uk = "Малює концентричні кола і чекає на Enter у терміналі.\n",
    .about_en = "Draws concentric circles and waits for Enter in the terminal.\n",
    .keys = kRingsKeys,
};

}  // namespace urok
