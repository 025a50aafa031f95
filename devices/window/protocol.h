// What the program and its window viewer (urok-view) share.
//
// The program starts the viewer with three descriptors in place:
//   3  a memory file holding SharedFrames: three frame slots, handed back and
//      forth without locks, so the program never waits for the viewer and the
//      viewer never shows a half-written frame;
//   4  a stream socket: the program sends single command bytes (a new frame,
//      close, leave); the viewer answers once at start-up whether its window
//      opened;
//   5  the write end of a pipe: the bytes of the keys typed in the window, as a
//      terminal would send them. The program polls the read end.
// argv[1] is the window title, argv[2] the picture the window starts with
// ("text" or "graphics"; graphics when absent) and argv[3], when "fullscreen",
// opens it full screen.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "graphics/frame.h"
#include "screen/text_device.h"

namespace urok::view {

inline constexpr int kFramesFd = 3;
inline constexpr int kControlFd = 4;
inline constexpr int kKeysFd = 5;

// Program to viewer.
inline constexpr char kNewFrame = 'F';  // a fresh frame waits in the middle slot
inline constexpr char kClose = 'C';     // graphics ends: the window goes away now
inline constexpr char kLeave = 'L';     // the program ends: keep the last picture up

// Viewer to program, once: the window is up, or it is not, followed by a
// one-line reason ending in '\n'.
inline constexpr char kReady = 'R';
inline constexpr char kFailed = 'X';
// Viewer to program, last: the user closed the window (the Ctrl-C it sends on
// the key pipe is the program's answer). A viewer whose socket ends without
// it died while the program still needed it.
inline constexpr char kClosedByUser = 'Q';

// What a slot holds: a graphics frame or a text screen, as a PC monitor shows
// one video mode at a time. Only the part of the mode is written.
inline constexpr std::uint32_t kGraphicsMode = 0;
inline constexpr std::uint32_t kTextMode = 1;

struct Picture {
  std::uint32_t mode = kGraphicsMode;
  // Text mode: the cursor is drawn (blinking) only while the program waits
  // for a key; the viewer blinks it and the blinking cells by its own clock.
  std::uint32_t cursor_wanted = 0;
  ScreenImage text;
  IndexedFrame frame;
};

// A triple buffer. The program owns one slot (it writes the next frame there),
// the viewer owns one (it shows that one), and the third sits in `middle`.
// Each side swaps its own slot with the middle one in a single atomic exchange,
// so no slot is ever used by both sides at once. kFresh in `middle` tells the
// viewer the middle slot holds a frame it has not yet seen.
struct SharedFrames {
  static constexpr std::uint32_t kSlotMask = 3;
  static constexpr std::uint32_t kFresh = 4;

  // Slot ownership at start: the program has 0, the middle is 1, the viewer 2.
  static constexpr std::uint32_t kProgramSlot = 0;
  static constexpr std::uint32_t kMiddleSlot = 1;
  static constexpr std::uint32_t kViewerSlot = 2;

  std::atomic<std::uint32_t> middle{kMiddleSlot};
  // Set by the program when it sends kNewFrame, cleared by the viewer before it
  // looks at `middle`: at most one notification byte is ever in flight.
  std::atomic<std::uint32_t> notify_pending{0};
  std::array<Picture, 3> slots{};
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free,
              "the frame slots are shared between processes and need lock-free atomics");

}  // namespace urok::view
