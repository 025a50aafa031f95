/*
 * Puts standard input and the caller's key sources into one key pump and loops on what woke it,
 * until an Enter, an end of input or a break settles the wait.
 */
#include "runtime/wait_for_enter.h"

#include <memory>
#include <vector>

#include "devices/keys/key_pump.h"
#include "platform/exit.h"
#include "runtime/devices.h"
#include "screen/keys.h"

namespace urok {

WaitEnd WaitForEnter(KeyPump* keys, int line_fd) {
  // Declared before the registration and the guard, so a pump made here is destroyed after both.
  std::unique_ptr<KeyPump> own;
  if (!keys) {
    own = std::make_unique<KeyPump>();
    keys = own.get();
  }
  const std::unique_ptr<KeySource> line = StandardInputLines(line_fd);
  KeySourceRegistration registration;
  if (line) registration = KeySourceRegistration(*keys, *line);
  // SIGINT is Ctrl-Break for the wait's length.
  keys->Watch(KeyPump::Signals::kBreak);
  // A guard, so that watching for signals also stops when EndProgram leaves by an exception.
  struct Unwatch {
    KeyPump& keys;
    ~Unwatch() { keys.Watch(KeyPump::Signals::kNone); }
  } unwatch{*keys};
  std::vector<int> typed;
  for (;;) {
    typed.clear();
    const KeyPump::Woke woke = keys->Wait(KeyPump::kForever, typed);
    // Keys are looked at before the wake reason, so an Enter that arrives together with an end
    // still counts.
    for (const int k : typed) {
      if (k == key::kEnter) return WaitEnd::kEnter;
      if (k == key::kBreak) EndProgram(kExitBreak);
    }
    switch (woke) {
      case KeyPump::Woke::kBreak:
        if (keys->BreakRequested()) EndProgram(kExitBreak);
        break;
      case KeyPump::Woke::kEnded:
        // Standard input ended: the display's keys are still watched.
        if (keys->ended_source() != line.get()) return WaitEnd::kDisplayGone;
        break;
      case KeyPump::Woke::kNothingLeft:
      case KeyPump::Woke::kFailed:
        return WaitEnd::kNothingLeft;
      default:
        break;
    }
  }
}

}  // namespace urok
