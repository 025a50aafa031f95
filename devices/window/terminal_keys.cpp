#include "devices/window/terminal_keys.h"

namespace urok {
namespace {

// The xterm modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl.
int ModifierParameter(std::uint16_t mod) {
  int m = 1;
  if (mod & KMOD_SHIFT) m += 1;
  if (mod & KMOD_ALT) m += 2;
  if (mod & KMOD_CTRL) m += 4;
  return m;
}

// ESC [ final, or ESC [ 1 ; m final with modifiers.
std::string CsiLetter(char final, std::uint16_t mod) {
  const int m = ModifierParameter(mod);
  if (m == 1) return std::string("\x1b[") + final;
  return "\x1b[1;" + std::to_string(m) + final;
}

// ESC [ n ~, or ESC [ n ; m ~ with modifiers.
std::string CsiTilde(int n, std::uint16_t mod) {
  const int m = ModifierParameter(mod);
  if (m == 1) return "\x1b[" + std::to_string(n) + "~";
  return "\x1b[" + std::to_string(n) + ";" + std::to_string(m) + "~";
}

// F1..F4: ESC O P..S, or ESC [ 1 ; m P..S with modifiers.
std::string Ss3Letter(char final, std::uint16_t mod) {
  const int m = ModifierParameter(mod);
  if (m == 1) return std::string("\x1bO") + final;
  return "\x1b[1;" + std::to_string(m) + final;
}

// Keypad keys with Num Lock off act as the cursor and editing keys.
SDL_Keycode KeypadNavigation(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return key;
  }
}

bool IsModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Ctrl with a letter, [, \ or ]: the control byte. Letters are taken from the
// key's meaning on Latin layouts and from its position on the others (a
// Cyrillic layout puts С where C is), as terminals do.
char ControlByte(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<char>(key - SDLK_a + 1);
  switch (key) {
    case SDLK_LEFTBRACKET: return 0x1B;
    case SDLK_BACKSLASH: return 0x1C;
    case SDLK_RIGHTBRACKET: return 0x1D;
    default: break;
  }
  if (key >= 0x80 && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>(scancode - SDL_SCANCODE_A + 1);
  }
  return 0;
}

}  // namespace

bool DropsTypedText(std::uint16_t mod) { return (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0; }

bool TogglesFullscreen(SDL_Keycode key, std::uint16_t mod) {
  if (key == SDLK_F11) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

bool ClosesLeftWindow(SDL_Keycode key, std::uint16_t mod) {
  return !IsModifierOrLock(key) && !TogglesFullscreen(key, mod);
}

std::string TerminalBytes(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mod) {
  if (TogglesFullscreen(key, mod)) return {};
  if ((mod & KMOD_NUM) == 0) key = KeypadNavigation(key);
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;

  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return "\r";
    case SDLK_BACKSPACE: return "\x7f";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? "\x1b[Z" : "\t";
    case SDLK_PAUSE: return ctrl ? "\x03" : "";

    case SDLK_UP: return CsiLetter('A', mod);
    case SDLK_DOWN: return CsiLetter('B', mod);
    case SDLK_RIGHT: return CsiLetter('C', mod);
    case SDLK_LEFT: return CsiLetter('D', mod);
    case SDLK_HOME: return CsiLetter('H', mod);
    case SDLK_END: return CsiLetter('F', mod);

    case SDLK_INSERT: return CsiTilde(2, mod);
    case SDLK_DELETE: return CsiTilde(3, mod);
    case SDLK_PAGEUP: return CsiTilde(5, mod);
    case SDLK_PAGEDOWN: return CsiTilde(6, mod);

    case SDLK_F1: return Ss3Letter('P', mod);
    case SDLK_F2: return Ss3Letter('Q', mod);
    case SDLK_F3: return Ss3Letter('R', mod);
    case SDLK_F4: return Ss3Letter('S', mod);
    case SDLK_F5: return CsiTilde(15, mod);
    case SDLK_F6: return CsiTilde(17, mod);
    case SDLK_F7: return CsiTilde(18, mod);
    case SDLK_F8: return CsiTilde(19, mod);
    case SDLK_F9: return CsiTilde(20, mod);
    case SDLK_F10: return CsiTilde(21, mod);
    case SDLK_F12: return CsiTilde(24, mod);
    default: break;
  }

  // Ctrl+Alt is AltGr on some layouts, which types text: leave it alone.
  if (ctrl && !alt) {
    const char control = ControlByte(key, scancode);
    if (control != 0) return std::string(1, control);
  }
  return {};
}

}  // namespace urok
