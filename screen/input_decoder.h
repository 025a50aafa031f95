// Turns the bytes a terminal sends into key codes.
//
// UTF-8 text becomes code page 866 bytes (the Ukrainian і/І become the Latin
// i/I); characters the code page lacks and malformed UTF-8 are dropped.
// Escape sequences (CSI, SS3, the Linux console's function keys) are
// recognised whole and become one kExtended key. A lone Esc cannot be told
// from the start of a sequence until more bytes come or a short time passes:
// the caller calls Flush() when that time has passed.
#pragma once

#include <string_view>
#include <vector>

namespace urok {

class InputDecoder {
 public:
  // Decodes bytes, appending key codes.
  void Feed(std::string_view bytes, std::vector<int>& keys);
  // Completes what is pending as if no more bytes will follow soon: a lone Esc
  // becomes the Esc key; an unfinished sequence or character is dropped.
  void Flush(std::vector<int>& keys);
  // True while bytes are held back waiting for the rest of a sequence.
  bool pending() const { return state_ != State::kGround || utf8_need_ > 0; }
  // True while only an Esc is held back (the caller then waits briefly).
  bool esc_pending() const { return state_ == State::kEsc; }

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kConsoleFkey };
  void Byte(unsigned char b, std::vector<int>& keys);
  void Ground(unsigned char b, std::vector<int>& keys);

  State state_ = State::kGround;
  char32_t utf8_cp_ = 0;
  int utf8_need_ = 0;
  char32_t utf8_min_ = 0;
  bool last_was_cr_ = false;
  int csi_length_ = 0;
};

}  // namespace urok
