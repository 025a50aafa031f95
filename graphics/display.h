// Where the graphics frame is shown: a window, PNG files, or nowhere.
#pragma once

#include <memory>

#include "graphics/frame.h"

namespace urok {

class GraphicsDisplay {
 public:
  virtual ~GraphicsDisplay() = default;
  // Shows the frame as it is now.
  virtual void Present(const IndexedFrame& frame) = 0;
  // A file descriptor that becomes readable when keys are typed in the display,
  // delivering the bytes a terminal would send for them (UTF-8 text, CR for
  // Enter, 0x7F for Backspace, 0x03 for Ctrl-C, escape sequences for the
  // other keys). -1 when the display takes no keys.
  virtual int InputFd() const { return -1; }
  // True once the display has gone away by itself while the program still
  // uses it (a window whose viewer died). A window the user closed is not
  // lost: that arrives as Ctrl-C on InputFd first.
  virtual bool Lost() { return false; }
  // Graphics ends (CloseGraph): the display goes away.
  virtual void Close() {}
  // The program ends with graphics still active: the last picture stays visible.
  virtual void Leave() {}
};

}  // namespace urok
