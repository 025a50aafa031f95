/*
 * Keeps the current colours, fill and text size, and turns drawing calls into raster operations on
 * one IndexedFrame held in memory. Pixels reach the display only through Present or the
 * destructor, so drawing alone changes nothing visible. InitGraph must succeed before drawing; the
 * setters work without it, but its reset discards what they set. Error codes stay in result_ until
 * GraphResult reads them or a later InitGraph or SetFillStyle overwrites them.
 */
#include "graphics/graph.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/exit.h"

namespace urok {
namespace {

// Indexed by FillStyle, so the order must match the enum. Each byte is one row, leftmost pixel in
// the top bit; FillRect picks the row by y & 7, which keeps adjoining bars aligned.
constexpr std::array<FillPattern, 12> kPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // horizontal lines, 2 of every 8 rows
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // thin /
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // thick /
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // thick backslash
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // thin backslash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // square hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaved
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

// Keeps the low four bits, so 16 becomes 0, 17 becomes 1 and -1 becomes 15; every result is a
// valid palette index.
std::uint8_t ColourIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Angles above 360 (and below 0) count modulo 360; 360 itself stays, so that
// 0..360 remains the whole ellipse.
int NormaliseAngle(int degrees) {
  if (degrees >= 0 && degrees <= 360) return degrees;
  const int r = degrees % 360;
  // The remainder takes the sign of the dividend: -90 stays -90 and is lifted to 270, while 450
  // has already become 90.
  return r < 0 ? r + 360 : r;
}

}  // namespace

const FillPattern& PatternOf(FillStyle style) { return kPatterns[static_cast<std::size_t>(style)]; }

Graph::Graph(ShotWriter& shots, DisplayOpener open_display, FrameSaver save_shot)
    : shots_(shots),
      open_display_(std::move(open_display)),
      save_shot_(std::move(save_shot)),
      frame_(std::make_unique<IndexedFrame>()),
      exceptions_at_start_(std::uncaught_exceptions()) {}

Graph::~Graph() {
  if (!active_) return;
  if (display_) {
    // Compared with the count at construction, not with zero, so a Graph created while another
    // exception is unwinding still recognises its own normal end.
    if (std::uncaught_exceptions() > exceptions_at_start_) {
      display_->Close();
    } else {
      // Anything drawn since the last Present would otherwise be absent from the picture left up.
      display_->Present(*frame_);
      display_->Leave();
    }
  }
  TakeShot();
}

void Graph::InitGraph(int& driver, int& mode, std::string_view /*path*/) {
  if (driver != kDetect && driver != kVga) {
    result_ = kGrInvalidDriver;
    return;
  }
  if (driver == kVga && mode != kVgaHi) {
    result_ = kGrInvalidMode;
    return;
  }
  // A repeated call while graphics is active keeps the open display; after CloseGraph the pointer
  // is null and the opener runs again.
  if (!display_ && open_display_) display_ = open_display_();
  if (!display_) {
    result_ = kGrNotDetected;
    return;
  }
  driver = kVga;
  mode = kVgaHi;
  active_ = true;
  result_ = kGrOk;
  ResetState();
}

void Graph::ResetState() {
  frame_->pixels.fill(0);
  frame_->background = 0;
  colour_ = 15;
  fill_style_ = kSolidFill;
  fill_colour_ = 15;
  text_size_ = 1;
}

int Graph::GraphResult() {
  const int result = result_;
  result_ = kGrOk;
  return result;
}

void Graph::RequireActive() const {
  if (active_) return;
  WriteOutputLine(kNotInitializedMessage);
  EndProgram(kExitNotDrawn);
}

void Graph::ClearDevice() {
  RequireActive();
  frame_->pixels.fill(0);
}

void Graph::SetBkColor(int colour) {
  if (colour < 0 || colour > 15) return;
  frame_->background = static_cast<std::uint8_t>(colour);
}

void Graph::SetColor(int colour) { colour_ = ColourIndex(colour); }

void Graph::SetFillStyle(int pattern, int colour) {
  if (pattern < kEmptyFill || pattern > kCloseDotFill) {
    result_ = kGrError;
    return;
  }
  // The range check above keeps this cast within the twelve rows that PatternOf indexes unchecked.
  fill_style_ = static_cast<FillStyle>(pattern);
  fill_colour_ = ColourIndex(colour);
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  RequireActive();
  FillRect(*frame_, Rect::FromCorners(x1, y1, x2, y2), PatternOf(fill_style_), fill_colour_);
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  RequireActive();
  DrawLine(*frame_, {x1, y1}, {x2, y1}, colour_);
  DrawLine(*frame_, {x2, y1}, {x2, y2}, colour_);
  DrawLine(*frame_, {x2, y2}, {x1, y2}, colour_);
  DrawLine(*frame_, {x1, y2}, {x1, y1}, colour_);
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  RequireActive();
  DrawLine(*frame_, {x1, y1}, {x2, y2}, colour_);
}

void Graph::Circle(int x, int y, int radius) {
  RequireActive();
  DrawArc(*frame_, {x, y}, 0, 360, radius, radius, colour_);
}

void Graph::Ellipse(int x, int y, int start, int end, int rx, int ry) {
  RequireActive();
  const int from = NormaliseAngle(start);
  int to = NormaliseAngle(end);
  // An arc through 0 degrees needs a rising range: 270 to 90 becomes 270 to 450, and DrawArc
  // matches a pixel at 45 degrees as 405.
  if (to < from) to += 360;
  DrawArc(*frame_, {x, y}, from, to, rx, ry, colour_);
}

void Graph::SetTextStyle(int /*font*/, int /*direction*/, int size) {
  text_size_ = std::clamp(size, 1, kMaxTextSize);
}

void Graph::OutTextXY(int x, int y, std::string_view text) {
  RequireActive();
  DrawText(*frame_, {x, y}, text, text_size_, colour_);
}

void Graph::CloseGraph() {
  if (!active_) return;
  active_ = false;
  if (display_) {
    display_->Close();
    display_.reset();
  }
}

void Graph::Present(bool keyboard_wait) {
  if (!active_) return;
  if (display_) display_->Present(*frame_);
  if (keyboard_wait) TakeShot();
}

bool Graph::DisplayLost() const { return active_ && display_ && display_->Lost(); }

void Graph::TakeShot() {
  // Tested before NextPath, so no path is requested for a shot that will not be saved.
  if (!shots_.enabled() || !save_shot_) return;
  const std::string path = shots_.NextPath("graphics", "png");
  if (!save_shot_(*frame_, path)) shots_.NoteFailure(path);
}

}  // namespace urok
