// The graphics service: the classic drawing operations on a 640x480 screen of
// 16 colours, kept as an indexed frame and shown by a display (a window, PNG
// shots, or none) that the program run supplies: Graph opens no device itself.
//
// One Graph per program. It is inactive until InitGraph succeeds and again
// after CloseGraph; a drawing operation while inactive writes the service's
// error line to standard output and ends the program with exit code 1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/display.h"
#include "graphics/frame.h"
#include "graphics/raster.h"
#include "platform/shots.h"

namespace urok {

// Driver and mode numbers of InitGraph.
inline constexpr int kDetect = 0;   // driver: pick the display
inline constexpr int kVga = 9;      // driver picked by detection
inline constexpr int kVgaHi = 2;    // mode picked by detection: 640x480, 16 colours

// GraphResult codes.
inline constexpr int kGrOk = 0;
inline constexpr int kGrNotDetected = -2;    // no display to draw on
inline constexpr int kGrInvalidDriver = -4;  // a driver number other than kDetect or kVga
inline constexpr int kGrInvalidMode = -10;   // kVga with a mode other than kVgaHi
inline constexpr int kGrError = -11;         // a fill pattern out of range

// Fill patterns of SetFillStyle.
enum FillStyle : int {
  kEmptyFill = 0,
  kSolidFill = 1,
  kLineFill = 2,
  kLtSlashFill = 3,
  kSlashFill = 4,
  kBkSlashFill = 5,
  kLtBkSlashFill = 6,
  kHatchFill = 7,
  kXHatchFill = 8,
  kInterleaveFill = 9,
  kWideDotFill = 10,
  kCloseDotFill = 11,
};

// The dots of each fill pattern (see FillPattern in raster.h).
const FillPattern& PatternOf(FillStyle style);

// The error line a drawing operation writes when graphics is not active.
inline constexpr std::string_view kNotInitializedMessage =
    "BGI Error: Graphics not initialized (use InitGraph)";

// Opens the display when graphics starts; nullptr when there is none.
using DisplayOpener = std::function<std::unique_ptr<GraphicsDisplay>()>;
// Saves the frame as a shot file.
using FrameSaver = ShotSaver<IndexedFrame>;

class Graph {
 public:
  // `open_display` is called by InitGraph; without one (or when it returns
  // nullptr) there is no display and InitGraph fails. Shots are saved with
  // `save_shot` when `shots` is enabled.
  explicit Graph(ShotWriter& shots, DisplayOpener open_display = {}, FrameSaver save_shot = {});
  // With graphics still active the final shot is taken, and at a normal end
  // the display keeps the last picture. When the program is on its way out
  // through an exception (Ctrl-Break, a signal, an error) the display is
  // closed instead: only a normal end leaves a picture up.
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Starts graphics. Driver kDetect sets driver and mode to kVga and kVgaHi.
  // No driver file is read, so `path` is not used. On success the screen is
  // black, colour 15, background 0, fill SolidFill in 15, text style 0, 0, 1.
  // On failure GraphResult is negative and graphics stays inactive.
  void InitGraph(int& driver, int& mode, std::string_view path);
  // The last error code, or kGrOk; reading it resets it to kGrOk.
  int GraphResult();
  void ClearDevice();
  // Colour index 0 is shown in `colour` from now on, also where drawn earlier.
  // Values outside 0..15 are ignored.
  void SetBkColor(int colour);
  void SetColor(int colour);
  // Patterns outside 0..11 set GraphResult to kGrError and change nothing.
  void SetFillStyle(int pattern, int colour);
  // Corner pairs are inclusive and may come in either order.
  void Bar(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Line(int x1, int y1, int x2, int y2);
  void Circle(int x, int y, int radius);
  // Arc in degrees, counterclockwise from the right; angles above 360 count
  // modulo 360, and 0..360 is the whole ellipse.
  void Ellipse(int x, int y, int start, int end, int rx, int ry);
  // Only font 0 (8x8) and direction 0 (left to right) exist; size 1..10.
  void SetTextStyle(int font, int direction, int size);
  void OutTextXY(int x, int y, std::string_view text);
  void CloseGraph();

  // Shows the frame. Call it before waiting for a key (keyboard_wait: a shot
  // is also saved) or before a pause. Does nothing while inactive.
  void Present(bool keyboard_wait);
  // True when graphics is active and its display went away by itself (see
  // GraphicsDisplay::Lost); what to do then is the program's choice.
  bool DisplayLost() const;
  bool IsActive() const { return active_; }
  const IndexedFrame& frame() const { return *frame_; }

 private:
  void RequireActive() const;
  void ResetState();
  void TakeShot();

  ShotWriter& shots_;
  DisplayOpener open_display_;
  FrameSaver save_shot_;
  std::unique_ptr<IndexedFrame> frame_;
  std::unique_ptr<GraphicsDisplay> display_;
  bool active_ = false;
  int exceptions_at_start_ = 0;
  int result_ = kGrOk;
  std::uint8_t colour_ = 15;
  FillStyle fill_style_ = kSolidFill;
  std::uint8_t fill_colour_ = 15;
  int text_size_ = 1;
};

}  // namespace urok
