#include "screen/input_decoder.h"

#include "screen/cp866.h"
#include "screen/keys.h"

namespace urok {
namespace {

// Longest escape sequence we keep swallowing before giving up on it.
constexpr int kMaxSequence = 32;

void EmitCodePoint(char32_t cp, std::vector<int>& keys) {
  if (cp == 0x0456) cp = U'i';  // Ukrainian і: the texts use the Latin letter
  if (cp == 0x0406) cp = U'I';
  if (cp < 0x80) {
    keys.push_back(static_cast<int>(cp));
    return;
  }
  if (const auto byte = cp866::FromUnicode(cp)) keys.push_back(*byte);
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<int>& keys) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), keys);
}

void InputDecoder::Flush(std::vector<int>& keys) {
  if (state_ == State::kEsc) keys.push_back(key::kEsc);
  state_ = State::kGround;
  utf8_need_ = 0;
}

void InputDecoder::Byte(unsigned char b, std::vector<int>& keys) {
  switch (state_) {
    case State::kGround:
      Ground(b, keys);
      return;
    case State::kEsc:
      if (b == '[') {
        state_ = State::kCsi;
        csi_length_ = 0;
      } else if (b == 'O') {
        state_ = State::kSs3;
      } else if (b == 0x1B) {
        keys.push_back(key::kEsc);  // Esc Esc: the first one was a lone Esc
      } else {
        // Esc followed by an ordinary byte (Alt+key): the Esc, then the byte.
        keys.push_back(key::kEsc);
        state_ = State::kGround;
        Ground(b, keys);
      }
      return;
    case State::kCsi:
      if (csi_length_ == 0 && b == '[') {  // Linux console F1..F5: ESC [ [ A..E
        state_ = State::kConsoleFkey;
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        keys.push_back(key::kExtended);
        state_ = State::kGround;
      } else if (b < 0x20 || b > 0x7E || ++csi_length_ > kMaxSequence) {
        // Not a sequence after all: drop it and read the byte afresh.
        state_ = State::kGround;
        Ground(b, keys);
      }
      return;
    case State::kSs3:
    case State::kConsoleFkey:
      state_ = State::kGround;
      if (b >= 0x20 && b <= 0x7E) {
        keys.push_back(key::kExtended);
      } else {
        Ground(b, keys);
      }
      return;
  }
}

void InputDecoder::Ground(unsigned char b, std::vector<int>& keys) {
  const bool was_cr = last_was_cr_;
  last_was_cr_ = false;
  if (utf8_need_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
      if (--utf8_need_ == 0) {
        const bool valid = utf8_cp_ >= utf8_min_ && utf8_cp_ <= 0x10FFFF &&
                           !(utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF);
        if (valid) EmitCodePoint(utf8_cp_, keys);
      }
      return;
    }
    utf8_need_ = 0;  // malformed: drop what was started, read this byte afresh
  }
  if (b >= 0x80) {
    if ((b & 0xE0) == 0xC0) { utf8_need_ = 1; utf8_cp_ = b & 0x1F; utf8_min_ = 0x80; }
    else if ((b & 0xF0) == 0xE0) { utf8_need_ = 2; utf8_cp_ = b & 0x0F; utf8_min_ = 0x800; }
    else if ((b & 0xF8) == 0xF0) { utf8_need_ = 3; utf8_cp_ = b & 0x07; utf8_min_ = 0x10000; }
    return;  // stray continuation or invalid lead byte: dropped
  }
  switch (b) {
    case 0x1B:
      state_ = State::kEsc;
      return;
    case '\r':
      keys.push_back(key::kEnter);
      last_was_cr_ = true;
      return;
    case '\n':
      if (!was_cr) keys.push_back(key::kEnter);  // CR LF is one Enter
      return;
    case 0x7F:
      keys.push_back(key::kBackspace);
      return;
    case key::kCtrlC:
      keys.push_back(key::kBreak);
      return;
    default:
      keys.push_back(b);
  }
}

}  // namespace urok
