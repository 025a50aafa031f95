/*
 * Checks how a key press is turned into the bytes a terminal would send, and how the window
 * decides that a key is its own. A table of key presses runs through one parameterized test, which
 * compares the result of TerminalBytes with the expected bytes. Three plain tests then cover the
 * yes-or-no questions: does a press switch full screen, is the typed text dropped, does a key
 * close a window left behind by its program. These must agree with the table: F11 and Alt+Enter
 * switch full screen, so their rows expect no bytes. No window or display is opened here, and the
 * tests share no state.
 */
#include "devices/window/terminal_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "testing/visible.h"

namespace urok {
namespace {

struct KeyCase {
  // Serves twice: in the failure message as written, and as the test's name once the generator
  // below has cleaned it. Two rows must therefore still differ after cleaning: "Ctrl+C" and "Ctrl
  // C" would both become Ctrl_C, and GoogleTest rejects duplicate names.
  const char* name;
  SDL_Keycode key;
  SDL_Scancode scancode;
  std::uint16_t mod;
  // Empty means that the press sends nothing from here. Built from a C string, so it ends at the
  // first zero byte: a row expecting "\0" would silently expect nothing.
  std::string bytes;
};

using testing::Visible;

class TerminalBytesTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalBytesTest, SendsWhatATerminalSends) {
  const KeyCase& c = GetParam();
  // Both sides pass through Visible so that a mismatch prints control bytes in readable form
  // instead of sending them raw to the terminal running the tests.
  EXPECT_EQ(Visible(TerminalBytes(c.key, c.scancode, c.mod)), Visible(c.bytes)) << c.name;
}

constexpr std::uint16_t kNone = KMOD_NONE;
// Num Lock decides what a keypad digit is: with it, keypad 8 expects nothing here because the
// digit comes as text; without it, the same key expects the bytes of Up.
constexpr std::uint16_t kNum = KMOD_NUM;

// Expected values follow two sums. A control letter is its capital's code with the low five bits
// kept: C is 0x43, giving 0x03, and [ is 0x5b, giving 0x1b, the same byte as Esc. A modified
// cursor or function key carries 1 plus Shift 1, Alt 2 and Ctrl 4: Alt+Shift+End has 1+2+1 = 4,
// hence "\x1b[1;4F".
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalBytesTest,
    ::testing::Values(
        // Line editing keys.
        KeyCase{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNone, "\r"},
        KeyCase{"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNum, "\r"},
        KeyCase{"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kNone, "\x7f"},
        KeyCase{"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kNone, "\x1b"},
        KeyCase{"Tab", SDLK_TAB, SDL_SCANCODE_TAB, kNone, "\t"},
        KeyCase{"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, "\x1b[Z"},
        // Control letters.
        KeyCase{"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, "\x03"},
        KeyCase{"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL, "\x01"},
        KeyCase{"Ctrl+D", SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL, "\x04"},
        KeyCase{"Ctrl+F", SDLK_f, SDL_SCANCODE_F, KMOD_LCTRL, "\x06"},
        KeyCase{"Ctrl+S", SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL, "\x13"},
        KeyCase{"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, "\x1a"},
        KeyCase{"Ctrl+Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, "\x03"},
        KeyCase{"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, "\x1b"},
        // On a Cyrillic layout the C key means С (U+0441); Ctrl+it is still Ctrl-C.
        KeyCase{"Ctrl+Cyrillic es", 0x0441, SDL_SCANCODE_C, KMOD_LCTRL, "\x03"},
        // The line editor's Ctrl keys on the Ukrainian layout: Ф, І, В, А are
        // where A, S, D, F are.
        KeyCase{"Ctrl+Cyrillic ef", 0x0444, SDL_SCANCODE_A, KMOD_LCTRL, "\x01"},
        KeyCase{"Ctrl+Ukrainian i", 0x0456, SDL_SCANCODE_S, KMOD_RCTRL, "\x13"},
        KeyCase{"Ctrl+Cyrillic ve", 0x0432, SDL_SCANCODE_D, KMOD_LCTRL, "\x04"},
        KeyCase{"Ctrl+Cyrillic a", 0x0430, SDL_SCANCODE_F, KMOD_LCTRL, "\x06"},
        KeyCase{"Ctrl+Shift+Cyrillic es", 0x0441, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, "\x03"},
        // On a Dvorak layout the key's meaning counts, not its place.
        KeyCase{"Ctrl+C on Dvorak", SDLK_c, SDL_SCANCODE_I, KMOD_LCTRL, "\x03"},
        KeyCase{"Ctrl+Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, "\x03"},
        KeyCase{"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, kNone, ""},
        // AltGr (Ctrl+Alt) types text on some layouts: nothing here.
        KeyCase{"Ctrl+Alt+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT, ""},
        // Keys that type text are sent as text, not here.
        KeyCase{"letter", SDLK_a, SDL_SCANCODE_A, kNone, ""},
        KeyCase{"shifted letter", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, ""},
        KeyCase{"digit", SDLK_5, SDL_SCANCODE_5, kNone, ""},
        KeyCase{"space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, ""},
        KeyCase{"keypad digit with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNum, ""},
        KeyCase{"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, ""},
        // Cursor and editing keys.
        KeyCase{"Up", SDLK_UP, SDL_SCANCODE_UP, kNone, "\x1b[A"},
        KeyCase{"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kNone, "\x1b[B"},
        KeyCase{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kNone, "\x1b[C"},
        KeyCase{"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kNone, "\x1b[D"},
        KeyCase{"Home", SDLK_HOME, SDL_SCANCODE_HOME, kNone, "\x1b[H"},
        KeyCase{"End", SDLK_END, SDL_SCANCODE_END, kNone, "\x1b[F"},
        KeyCase{"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, kNone, "\x1b[2~"},
        KeyCase{"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, kNone, "\x1b[3~"},
        KeyCase{"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kNone, "\x1b[5~"},
        KeyCase{"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNone, "\x1b[6~"},
        KeyCase{"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, "\x1b[1;5D"},
        KeyCase{"Shift+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_RSHIFT, "\x1b[1;2A"},
        KeyCase{"Alt+Shift+End", SDLK_END, SDL_SCANCODE_END, KMOD_LALT | KMOD_LSHIFT, "\x1b[1;4F"},
        KeyCase{"Ctrl+Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL, "\x1b[3;5~"},
        // The keypad with Num Lock off moves the cursor.
        KeyCase{"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, kNone, "\x1b[A"},
        KeyCase{"keypad 1, Num Lock off", SDLK_KP_1, SDL_SCANCODE_KP_1, kNone, "\x1b[F"},
        KeyCase{"keypad point, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kNone, "\x1b[3~"},
        // Function keys.
        KeyCase{"F1", SDLK_F1, SDL_SCANCODE_F1, kNone, "\x1bOP"},
        KeyCase{"F2", SDLK_F2, SDL_SCANCODE_F2, kNone, "\x1bOQ"},
        KeyCase{"F3", SDLK_F3, SDL_SCANCODE_F3, kNone, "\x1bOR"},
        KeyCase{"F4", SDLK_F4, SDL_SCANCODE_F4, kNone, "\x1bOS"},
        KeyCase{"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, "\x1b[1;2P"},
        KeyCase{"F5", SDLK_F5, SDL_SCANCODE_F5, kNone, "\x1b[15~"},
        KeyCase{"F6", SDLK_F6, SDL_SCANCODE_F6, kNone, "\x1b[17~"},
        KeyCase{"F10", SDLK_F10, SDL_SCANCODE_F10, kNone, "\x1b[21~"},
        KeyCase{"F12", SDLK_F12, SDL_SCANCODE_F12, kNone, "\x1b[24~"},
        KeyCase{"Ctrl+F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL, "\x1b[15;5~"},
        // The full-screen switch sends nothing.
        KeyCase{"F11", SDLK_F11, SDL_SCANCODE_F11, kNone, ""},
        KeyCase{"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& p) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "Ctrl+[" becomes Ctrl__. The
      // cast matters because isalnum is undefined for negative values, which a plain char can
      // have.
      for (const char* c = p.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(TogglesFullscreen, OnlyAltEnterAndF11) {
  EXPECT_TRUE(TogglesFullscreen(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(TogglesFullscreen(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(TogglesFullscreen(SDLK_RETURN, KMOD_RALT));
  EXPECT_TRUE(TogglesFullscreen(SDLK_KP_ENTER, KMOD_LALT));
  EXPECT_FALSE(TogglesFullscreen(SDLK_RETURN, KMOD_NONE));
  // Enter needs Alt in particular; another modifier is not enough.
  EXPECT_FALSE(TogglesFullscreen(SDLK_RETURN, KMOD_LCTRL));
  EXPECT_FALSE(TogglesFullscreen(SDLK_F10, KMOD_NONE));
}

// With Ctrl a key is a control key: the text a Cyrillic layout still types
// with it (Ctrl+С types с) is dropped. Ctrl+Alt is AltGr on some layouts and
// types text.
TEST(DropsTypedText, WithCtrlButNotAltGr) {
  struct Case {
    std::uint16_t mod;
    bool drops;
  };
  // Lock and Shift bits must not hide Ctrl: Ctrl with Num Lock still drops the text, so the
  // modifiers have to be tested by mask, not compared whole. Adding Alt to Ctrl turns the answer
  // back to false.
  for (const Case c : {Case{KMOD_NONE, false}, Case{KMOD_LSHIFT, false}, Case{KMOD_CAPS, false},
                       Case{KMOD_NUM, false}, Case{KMOD_LALT, false}, Case{KMOD_RALT, false},
                       Case{KMOD_LCTRL, true}, Case{KMOD_RCTRL, true},
                       Case{static_cast<std::uint16_t>(KMOD_LCTRL | KMOD_LSHIFT), true},
                       Case{static_cast<std::uint16_t>(KMOD_LCTRL | KMOD_NUM), true},
                       Case{static_cast<std::uint16_t>(KMOD_LCTRL | KMOD_RALT), false}}) {
    EXPECT_EQ(DropsTypedText(c.mod), c.drops) << "mod " << c.mod;
  }
}

TEST(ClosesLeftWindow, AnyKeyButModifiersLocksAndTheFullscreenSwitch) {
  for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_a, SDLK_F1, SDLK_UP, SDLK_KP_5}) {
    EXPECT_TRUE(ClosesLeftWindow(key, KMOD_NONE)) << SDL_Keycode{key};
  }
  // A modifier arrives as a key press of its own before the key it modifies. If Alt alone closed
  // the window, Alt+Enter could never reach the full-screen switch.
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT, SDLK_LGUI,
                          SDLK_RGUI, SDLK_MODE, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_F11}) {
    EXPECT_FALSE(ClosesLeftWindow(key, KMOD_NONE)) << SDL_Keycode{key};
  }
  // The same key closes the window when pressed without Alt, as the first loop checks, so the
  // answer depends on the modifiers as well as the key.
  EXPECT_FALSE(ClosesLeftWindow(SDLK_RETURN, KMOD_LALT));
}

}  // namespace
}  // namespace urok
