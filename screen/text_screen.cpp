/*
 * Keeps the 80x25 screen in memory and draws into its current window; drawing alone shows nothing,
 * and the device gets the image when the program reads, waits or polls for keys. Typed keys go
 * from the device through Pump into a queue, from there through NextKey to the line editor, and
 * the finished line lands in pending_, which the read methods consume from pos_ on. A break is
 * noticed at the start of most calls and after each wait, and ends the program.
 */
#include "screen/text_screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "platform/exit.h"
#include "platform/shots.h"
#include "platform/speaker.h"
#include "codepage/cp866.h"
#include "screen/keys.h"

namespace urok {

std::string ScreenText(const ScreenImage& image) {
  std::string out;
  for (int row = 1; row <= ScreenImage::kRows; ++row) {
    out += RowText(image, row);
    out += '\n';
  }
  return out;
}

std::string RowText(const ScreenImage& image, int row) {
  std::string bytes = RowBytes(image, row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp866::ToUtf8(bytes);
}

std::string RowBytes(const ScreenImage& image, int row) {
  std::string bytes(ScreenImage::kColumns, ' ');
  for (int x = 0; x < ScreenImage::kColumns; ++x) bytes[static_cast<std::size_t>(x)] = static_cast<char>(image.at(x, row - 1).ch);
  return bytes;
}

TextScreen::TextScreen(TextDevice& device, TextScreenOptions options)
    : device_(device), options_(options) {}

TextScreen::~TextScreen() {
  if (options_.speaker) options_.speaker->NoSound();
  TakeShot();
  device_.Finish(image_);
}

// Bounds are 1-based and inclusive, stored 0-based. A bad set leaves the old window and cursor as
// they were; this check also keeps later cell accesses inside the image.
void TextScreen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenImage::kColumns || y2 > ScreenImage::kRows || x1 > x2 || y1 > y2) return;
  left_ = x1 - 1;
  top_ = y1 - 1;
  right_ = x2 - 1;
  bottom_ = y2 - 1;
  image_.cursor_x = left_;
  image_.cursor_y = top_;
}

void TextScreen::ClrScr() {
  CheckBreak();
  // One blank row of the window, copied into each of its rows.
  std::array<Cell, ScreenImage::kColumns> blank;
  blank.fill(Cell{' ', attr_});
  const std::size_t width = static_cast<std::size_t>(right_ - left_ + 1);
  for (int y = top_; y <= bottom_; ++y) std::memcpy(&image_.at(left_, y), blank.data(), width * sizeof(Cell));
  image_.cursor_x = left_;
  image_.cursor_y = top_;
}

// Coordinates count from the window's corner. With Window(10, 10, 20, 12), x = 12 gives ax = 20,
// past right_ = 19, so the cursor stays put.
void TextScreen::GotoXY(int x, int y) {
  const int ax = left_ + x - 1;
  const int ay = top_ + y - 1;
  if (x < 1 || y < 1 || ax > right_ || ay > bottom_) return;
  image_.cursor_x = ax;
  image_.cursor_y = ay;
}

void TextScreen::TextColor(int color) {
  color &= 0xFF;
  // Bits 4-6, the background, are kept. 142 (14 + 128) gives colour 14 with blink; 20 gives colour
  // 4 with blink.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (color & 0x0F) | (color >= 16 ? 0x80 : 0));
}

void TextScreen::TextBackground(int color) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void TextScreen::ScrollUp() {
  // Goes from the top down, so each row is copied before it is overwritten.
  for (int y = top_; y < bottom_; ++y) {
    for (int x = left_; x <= right_; ++x) image_.at(x, y) = image_.at(x, y + 1);
  }
  for (int x = left_; x <= right_; ++x) image_.at(x, bottom_) = Cell{' ', attr_};
  // Echo needs this count to find characters that have moved up since they were typed.
  ++scrolls_;
}

// Leaves the column alone; callers that want the left edge set it themselves.
void TextScreen::NewLine() {
  if (image_.cursor_y >= bottom_) {
    ScrollUp();
    image_.cursor_y = bottom_;
  } else {
    ++image_.cursor_y;
  }
}

void TextScreen::PutChar(std::uint8_t c) {
  switch (c) {
    case '\r':
      image_.cursor_x = left_;
      return;
    case '\n':
      NewLine();
      return;
    case 0x07:  // bell
      return;
    case 0x08:
      if (image_.cursor_x > left_) --image_.cursor_x;
      return;
    default:
      break;
  }
  image_.at(image_.cursor_x, image_.cursor_y) = Cell{c, attr_};
  // The wrap comes at once, not with the next character, so filling the bottom right cell scrolls
  // the window.
  if (++image_.cursor_x > right_) {
    image_.cursor_x = left_;
    NewLine();
  }
}

namespace {

// The characters PutChar acts on rather than draws.
constexpr bool Acts(std::uint8_t c) { return c == '\r' || c == '\n' || c == 0x07 || c == 0x08; }

}  // namespace

void TextScreen::Write(std::string_view text) {
  CheckBreak();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    const int room = right_ - image_.cursor_x + 1;
    if (Acts(c) || room <= 0) {
      PutChar(c);
      ++i;
      continue;
    }
    // A run of drawn characters up to the window's right edge, as PutChar
    // would draw them one by one; then the wrap, as PutChar does it.
    Cell* cell = &image_.at(image_.cursor_x, image_.cursor_y);
    // The run stops at the edge even if more text follows. In a five-column window "abcdefg" is
    // drawn as "abcde", a wrap, then "fg" on the next pass.
    const std::size_t end = std::min(text.size(), i + static_cast<std::size_t>(room));
    std::size_t n = i;
    for (; n < end && !Acts(static_cast<std::uint8_t>(text[n])); ++n) {
      *cell++ = Cell{static_cast<std::uint8_t>(text[n]), attr_};
    }
    image_.cursor_x += static_cast<int>(n - i);
    i = n;
    if (image_.cursor_x > right_) {
      image_.cursor_x = left_;
      NewLine();
    }
  }
}

void TextScreen::Write(char c) { Write(std::string_view(&c, 1)); }

void TextScreen::Write(std::int64_t value, int width) { Write(FormatWhole(value, width)); }

void TextScreen::Write(double value, int width, int decimals) { Write(FormatReal(value, width, decimals)); }

void TextScreen::Present() {
  device_.Present(image_);
}

void TextScreen::TakeShot() {
  if (!options_.shots || !options_.shots->enabled()) return;
  if (observer_ && !observer_->TextVisible()) return;
  const std::string path = options_.shots->NextPath("text", "txt");
  std::ofstream file(path, std::ios::binary);
  file << ScreenText(image_);
  // Closing before the test lets a failed final flush count as a failure too.
  file.close();
  if (!file) options_.shots->NoteFailure(path);
  if (options_.text_picture) {
    const std::string picture = path.substr(0, path.size() - 3) + "png";
    if (!options_.text_picture(image_, picture)) options_.shots->NoteFailure(picture);
  }
}

void TextScreen::CheckBreak() {
  if (!break_pending_ && device_.BreakRequested()) break_pending_ = true;
  if (!break_pending_) return;
  // The flag and the queued keys go first, so the same break is not taken twice. The "^C" is drawn
  // with PutChar because Write would call CheckBreak again.
  break_pending_ = false;
  keys_.clear();
  if (options_.speaker) options_.speaker->NoSound();
  for (const char c : std::string_view("^C\r\n")) PutChar(static_cast<std::uint8_t>(c));
  Present();
  EndProgram(kExitBreak);
}

// A break key is never queued; it sets the flag, and CheckBreak then drops the keys typed along
// with it. The end of input is only noted here, so keys already queued can still be read.
void TextScreen::Pump(std::int64_t deadline_ms) {
  std::vector<int> keys;
  if (!device_.WaitKeys(deadline_ms, keys)) input_ended_ = true;
  for (const int k : keys) {
    if (k == key::kBreak) {
      break_pending_ = true;
    } else {
      keys_.push_back(k);
    }
  }
  CheckBreak();
}

int TextScreen::NextKey() {
  // Keys typed ahead are used without a wait. The program ends for lack of input only when the
  // queue is empty as well.
  while (keys_.empty()) {
    if (input_ended_) {
      Present();
      EndProgram(kExitInputEnded);
    }
    Present();
    if (observer_) observer_->BeforeWait(false);
    device_.LineFull(editor_.full());
    Pump(TextDevice::kForever);
  }
  const int k = keys_.front();
  keys_.pop_front();
  return k;
}

void TextScreen::Echo(const LineEditor::Step& step) {
  for (std::size_t i = 0; i < step.erase && !echo_cells_.empty(); ++i) {
    const auto [x, vrow] = echo_cells_.back();
    echo_cells_.pop_back();
    image_.cursor_x = x;
    // The stored row includes the scroll count at the time of typing. A character typed on row 21
    // after 0 scrolls is erased on row 20 after one scroll; one that has left the window is taken
    // to be on the top row.
    image_.cursor_y = static_cast<int>(std::max<std::int64_t>(vrow - scrolls_, top_));
    image_.at(image_.cursor_x, image_.cursor_y) = Cell{' ', attr_};
  }
  for (const char c : step.insert) {
    // Recorded before PutChar, which moves the cursor and may scroll.
    echo_cells_.emplace_back(image_.cursor_x, image_.cursor_y + scrolls_);
    PutChar(static_cast<std::uint8_t>(c));
  }
}

void TextScreen::ReadLine() {
  CheckBreak();
  Present();
  TakeShot();
  if (observer_) observer_->BeforeWait(true);
  editor_.Begin();
  echo_cells_.clear();
  for (;;) {
    const auto step = editor_.Apply(NextKey());
    if (step.done) break;
    Echo(step);
  }
  device_.LineFull(false);
  echo_cells_.clear();
  PutChar('\r');
  PutChar('\n');
  pending_ = editor_.line();
  // The line end stays in the buffer: ReadChar hands it out, and ReadText and ReadLn search for
  // it.
  pending_ += "\r\n";
  pos_ = 0;
}

WholeNumber TextScreen::ReadWhole() { return ParseWholeNumber(ReadWord()); }

// Blanks and line ends are skipped alike, so an empty line leads to another ReadLine. A word of 33
// characters comes back as 32, and the next call returns the last one.
std::string TextScreen::ReadWord() {
  for (;;) {
    if (LineEmpty()) ReadLine();
    if (static_cast<std::uint8_t>(pending_[pos_]) > ' ') break;
    ++pos_;
  }
  constexpr std::size_t kMaxWord = 32;
  const std::size_t start = pos_;
  while (pos_ < pending_.size() && pos_ - start < kMaxWord &&
         static_cast<std::uint8_t>(pending_[pos_]) > ' ') {
    ++pos_;
  }
  return pending_.substr(start, pos_ - start);
}

// Stops before the '\r' without consuming it, so a repeated call returns an empty string until
// ReadLn moves past the line end.
std::string TextScreen::ReadText(std::size_t max_length) {
  if (LineEmpty()) ReadLine();
  const std::size_t end = pending_.find('\r', pos_);
  const std::size_t length = std::min(end - pos_, max_length);
  std::string text = pending_.substr(pos_, length);
  pos_ += length;
  return text;
}

char TextScreen::ReadChar() {
  if (LineEmpty()) ReadLine();
  return pending_[pos_++];
}

// With nothing left over, this waits for a whole new line and discards it.
void TextScreen::ReadLn() {
  if (LineEmpty()) ReadLine();
  const std::size_t end = pending_.find('\n', pos_);
  pos_ = end == std::string::npos ? pending_.size() : end + 1;
}

void TextScreen::Delay(int ms) {
  CheckBreak();
  Present();
  if (observer_) observer_->BeforeWait(false);
  if (options_.fast || ms <= 0) {
    // Even without a delay, one poll collects the keys already there and lets a break through.
    Pump(device_.NowMs());
    return;
  }
  // WaitKeys returns early when a key comes, so the wait is repeated until the deadline; the keys
  // stay queued for later reads.
  const std::int64_t deadline = device_.NowMs() + ms;
  while (device_.NowMs() < deadline) Pump(deadline);
}

// Keys found by the poll stay in the queue, so asking again gives the same answer until something
// reads them.
bool TextScreen::KeyPressed() {
  CheckBreak();
  Present();
  Pump(device_.NowMs());
  return !keys_.empty();
}

void TextScreen::Sound(int hz) {
  CheckBreak();
  if (options_.speaker) options_.speaker->Sound(hz);
}

void TextScreen::NoSound() {
  if (options_.speaker) options_.speaker->NoSound();
}

}  // namespace urok
