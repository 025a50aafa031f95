// Key presses in the window, turned into the bytes a terminal would send, so
// the program reads window keys and terminal keys the same way.
//
// Keys that type text arrive separately as UTF-8 text and are sent as they
// are; the functions here cover the other keys.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string>

namespace urok {

// Bytes for a key press that types no text: "\r" for Enter, 0x7F for
// Backspace, 0x1B for Esc, "\t" for Tab, 0x01..0x1A for Ctrl and a letter
// (0x03 also for Ctrl+Pause, the Break key), xterm sequences for the cursor,
// editing and function keys, with a ";m" modifier parameter when Shift, Alt
// or Ctrl is held ("\x1b[A", "\x1b[1;5A", "\x1bOP", "\x1b[15~", ...). Empty for
// keys that type text or send nothing.
std::string TerminalBytes(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mod);

// Whether the text a key press types is to be dropped: with Ctrl held (and
// not Alt, which with Ctrl is AltGr on some layouts) a key is a control key,
// never text. A Cyrillic layout types the letter even with Ctrl held (Ctrl+С
// gives both the key and the text "с"), where the key alone is meant:
// Ctrl-Break, not a typed с.
bool DropsTypedText(std::uint16_t mod);

// Alt+Enter and F11 switch the window between a window and the full screen;
// they send nothing to the program.
bool TogglesFullscreen(SDL_Keycode key, std::uint16_t mod);

// After the program has ended, any key closes the window except modifier and
// lock keys pressed alone and the full-screen switch.
bool ClosesLeftWindow(SDL_Keycode key, std::uint16_t mod);

}  // namespace urok
