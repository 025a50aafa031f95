// The line editor's keys (screen/line_editor.h), as the --help of every
// program that reads typed lines lists them after its own keys.
#pragma once

#include "platform/command_line.h"

namespace urok {

inline constexpr HelpRow kEditingKeysHelp[] = {
    {"Backspace, Ctrl-S", "стерти один символ", "erase one character"},
    {"Esc, Ctrl-A", "стерти весь рядок", "erase the whole line"},
    {"Ctrl-D, Ctrl-F", "повторити один або всі решту символів попереднього рядка",
     "copy one or all remaining characters of the previous line"},
    {"Ctrl-C", "негайно перервати програму (Ctrl-Break)", "end the program at once (Ctrl-Break)"},
};

}  // namespace urok
