// The text screen service: an 80x25 colour text screen with a current window,
// colours and cursor, the shared stream of typed lines, the timer and the
// speaker. One object per program, passed to every screen procedure.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shots.h"
#include "screen/line_editor.h"
#include "screen/number_format.h"
#include "screen/text_device.h"

namespace urok {

class Speaker;

// Told before the service waits, so that another display (graphics) can show
// its frame first.
class WaitObserver {
 public:
  virtual ~WaitObserver() = default;
  // `keyboard` is true once when a wait for a typed line begins, false before
  // every other wait (a Delay, or the next key of a line being typed).
  virtual void BeforeWait(bool keyboard) = 0;
  // False while another display covers the text screen: no text shots then.
  virtual bool TextVisible() const { return true; }
};

struct TextScreenOptions {
  bool fast = false;               // Delay returns at once
  ShotWriter* shots = nullptr;     // a text shot at every keyboard wait and at the end
  Speaker* speaker = nullptr;      // nullptr: silent
  // Also saves each text shot as a picture (NNN-text.png beside NNN-text.txt);
  // false when it cannot be written. nullptr: text only.
  ShotSaver<ScreenImage> text_picture = nullptr;
};

class TextScreen {
 public:
  explicit TextScreen(TextDevice& device, TextScreenOptions options = {});
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // Window and cursor. Positions are 1-based; GotoXY is relative to the window.
  void Window(int x1, int y1, int x2, int y2);
  void ClrScr();
  void GotoXY(int x, int y);
  int WhereX() const { return image_.cursor_x - left_ + 1; }
  int WhereY() const { return image_.cursor_y - top_ + 1; }

  // Colours: a text colour of 16 or more blinks; the background counts mod 8.
  void TextColor(int color);
  void TextBackground(int color);
  std::uint8_t attribute() const { return attr_; }

  // Output at the cursor in the current colours.
  void Write(std::string_view text);
  void Write(char c);
  void Write(std::int64_t value, int width);
  void Write(double value, int width, int decimals);
  void WriteLn() { Write(std::string_view("\r\n")); }
  void WriteLn(std::string_view text) { Write(text); WriteLn(); }

  // Input from the typed lines.
  WholeNumber ReadWhole();                      // one word as a whole number
  std::string ReadWord();                       // that word as typed (32 at most)
  std::string ReadText(std::size_t max_length); // up to the line end, at most max
  char ReadChar();                              // the line end gives 13, then 10
  void ReadLn();                                // discards the rest of the line

  void Delay(int ms);
  bool KeyPressed();
  void Sound(int hz);
  void NoSound();

  void SetWaitObserver(WaitObserver* observer) { observer_ = observer; }

  // Shows the screen now.
  void Present();
  const ScreenImage& image() const { return image_; }
  TextDevice& device() { return device_; }

 private:
  void PutChar(std::uint8_t c);
  void ScrollUp();
  void NewLine();
  void CheckBreak();
  void Pump(std::int64_t deadline_ms);
  int NextKey();
  void ReadLine();
  void Echo(const LineEditor::Step& step);
  bool LineEmpty() const { return pos_ >= pending_.size(); }
  void TakeShot();

  TextDevice& device_;
  TextScreenOptions options_;
  WaitObserver* observer_ = nullptr;
  ScreenImage image_;
  int left_ = 0, top_ = 0, right_ = ScreenImage::kColumns - 1, bottom_ = ScreenImage::kRows - 1;
  std::uint8_t attr_ = 0x07;

  std::deque<int> keys_;          // typed keys not yet taken by the editor
  bool break_pending_ = false;
  bool input_ended_ = false;
  LineEditor editor_;
  std::string pending_;           // the current typed line with its CR LF
  std::size_t pos_ = 0;
  // Where each echoed character of the line being typed stands, counted in
  // rows that keep growing as the window scrolls, so erasing finds them.
  std::vector<std::pair<int, std::int64_t>> echo_cells_;
  std::int64_t scrolls_ = 0;
};

}  // namespace urok
