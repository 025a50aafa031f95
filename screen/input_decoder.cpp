#include "screen/input_decoder.h"

#include <algorithm>

#include "codepage/cp866.h"
#include "screen/keys.h"

namespace urok {
namespace {

constexpr char32_t kBel = 0x07;
constexpr char32_t kCan = 0x18;
constexpr char32_t kSub = 0x1A;
constexpr char32_t kSt = 0x9C;  // string terminator, C1 form

// A CSI parameter is only remembered up to this value; longer numbers still
// belong to the sequence.
constexpr int kMaxParameter = 99999;

bool IsC1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

void EmitCodePoint(char32_t cp, std::vector<int>& keys) {
  if (const auto byte = cp866::TypedByte(cp)) keys.push_back(*byte);
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<int>& keys) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), keys);
}

void InputDecoder::Pause() {
  if (timing_ == Timing::kKeyboard && state_ == State::kEscape) esc_late_ = true;
}

void InputDecoder::Flush(std::vector<int>& keys) {
  if (state_ == State::kEscape) {
    keys.push_back(key::kEsc);
    state_ = State::kGround;
  } else if (IntroducerOnly()) {
    state_ = State::kGround;
    introducer_only_ = false;
    if (introducer_late_ || timing_ == Timing::kStream) {
      keys.push_back(key::kEsc);  // the Esc key, then the character typed after it
      Ground(introducer_, keys);
    } else {
      keys.push_back(key::kExtended);  // Alt with that character
    }
  } else if (state_ != State::kGround && timing_ == Timing::kKeyboard) {
    state_ = State::kGround;  // typed by hand, not sent by the terminal: dropped
  }
  utf8_.Reset();
}

void InputDecoder::Byte(unsigned char b, std::vector<int>& keys) {
  if (state_ == State::kMouse) {
    // The report's bytes are raw: each is 32 plus a value, so never a control.
    if (b >= 0x20) {
      if (--mouse_left_ == 0) state_ = State::kGround;
      return;
    }
    state_ = State::kGround;  // cut short: this byte is a key of its own
  }
  char32_t cp = 0;
  switch (utf8_.Feed(b, cp)) {
    case cp866::Utf8Reader::Step::kChar: Char(cp, keys); return;
    case cp866::Utf8Reader::Step::kMore:
    case cp866::Utf8Reader::Step::kDropped: return;
    case cp866::Utf8Reader::Step::kCutShort: break;  // read this byte afresh
  }
  if (utf8_.Feed(b, cp) == cp866::Utf8Reader::Step::kChar) Char(cp, keys);
}

void InputDecoder::Char(char32_t c, std::vector<int>& keys) {
  switch (state_) {
    case State::kGround: Ground(c, keys); return;
    case State::kEscape: EscapeChar(c, keys); return;
    default: SequenceChar(c, keys); return;
  }
}

void InputDecoder::EnterEscape(bool in_string) {
  state_ = State::kEscape;
  esc_late_ = false;
  esc_in_string_ = in_string;
  introducer_only_ = false;
}

void InputDecoder::EnterCsi() {
  state_ = State::kCsiEntry;
  csi_private_ = csi_intermediate_ = csi_params_ = csi_separator_ = false;
  csi_value_ = 0;
  introducer_only_ = false;
}

void InputDecoder::EnterIntroduced(State state, char32_t introducer, bool late) {
  if (state == State::kCsiEntry) EnterCsi();
  state_ = state;
  introducer_only_ = true;
  introducer_ = introducer;
  introducer_late_ = late;
}

void InputDecoder::EscapeChar(char32_t c, std::vector<int>& keys) {
  const bool late = esc_late_;
  const bool in_string = esc_in_string_;
  if (in_string && c == '\\') {  // ST: the string is complete
    state_ = State::kGround;
    return;
  }
  if (c == key::kCtrlC) {
    state_ = State::kGround;
    keys.push_back(key::kBreak);
    return;
  }
  if (late) {
    // The Esc stood alone for a while, so it was typed as a key, and so is
    // what follows; only '[' still makes a sequence whose rest a slow link
    // delayed (a pupil rarely types Esc then '[').
    if (c == '[') {
      EnterIntroduced(State::kCsiEntry, c, true);
      return;
    }
  } else {
    switch (c) {
      case '[': EnterIntroduced(State::kCsiEntry, c, false); return;
      case ']': EnterIntroduced(State::kOscString, c, false); return;
      case 'P':  // DCS
      case 'X':  // SOS
      case '^':  // PM
      case '_':  // APC
        EnterIntroduced(State::kControlString, c, false);
        return;
      case 'N':  // SS2
      case 'O':  // SS3
        EnterIntroduced(State::kSingleShift, c, false);
        return;
      default: break;
    }
    if (timing_ == Timing::kKeyboard || in_string) {
      // Sent together with the Esc: Alt+key, or an escape sequence.
      if (c >= 0x20 && c <= 0x2F) {
        EnterIntroduced(State::kEscIntermediate, c, false);
        return;
      }
      if (c == 0x1B) {  // Alt+Esc, or a sequence restarted: the first Esc goes
        EnterEscape(false);
        return;
      }
      state_ = State::kGround;
      if (IsC1(c)) {
        Ground(c, keys);
        return;
      }
      // Alt+key is an extended key; CAN/SUB cancel; after a string, ESC and a
      // final byte are one more escape sequence, no key.
      if (c != kCan && c != kSub && !in_string) keys.push_back(key::kExtended);
      return;
    }
  }
  // The Esc key, then the character read afresh.
  state_ = State::kGround;
  keys.push_back(key::kEsc);
  Ground(c, keys);
}

void InputDecoder::SequenceChar(char32_t c, std::vector<int>& keys) {
  // What interrupts any sequence or string.
  if (c == key::kCtrlC) {  // a pupil's Ctrl-C is never swallowed
    state_ = State::kGround;
    keys.push_back(key::kBreak);
    return;
  }
  if (c == kCan || c == kSub) {
    state_ = State::kGround;
    return;
  }
  if (c == 0x1B) {
    EnterEscape(state_ == State::kOscString || state_ == State::kControlString);
    return;
  }
  if (IsC1(c)) {
    if (c == kSt && (state_ == State::kOscString || state_ == State::kControlString)) {
      state_ = State::kGround;
    } else {
      Ground(c, keys);  // a C1 introducer starts a new sequence; others are dropped
    }
    return;
  }
  introducer_only_ = false;

  switch (state_) {
    case State::kOscString:
      if (c == kBel) state_ = State::kGround;
      return;
    case State::kControlString:
      return;
    case State::kEscIntermediate:
      if (c < 0x20) {
        Ground(c, keys);  // executed, as a terminal does
      } else if (c >= 0x30 && c != 0x7F) {
        state_ = State::kGround;  // the final byte: an escape sequence, no key
      }
      return;
    case State::kConsoleFkey:
    case State::kSingleShift:
      state_ = State::kGround;
      if (c < 0x20 || c == 0x7F) {
        Ground(c, keys);  // not a key's sequence after all: the control is a key
      } else {
        keys.push_back(key::kExtended);
      }
      return;
    default:
      break;
  }

  // CSI: entry, parameters, intermediates, ignore.
  if (c < 0x20) {
    Ground(c, keys);  // executed, as a terminal does; the CSI goes on
    return;
  }
  if (c == 0x7F) return;
  if (c > 0x7F) {
    state_ = State::kCsiIgnore;
    return;
  }
  if (c >= 0x40) {  // the final byte
    if (state_ == State::kCsiIgnore) {
      state_ = State::kGround;
    } else if (state_ == State::kCsiEntry && c == '[') {
      state_ = State::kConsoleFkey;  // the Linux console's F1..F5: ESC [ [ A..E
    } else {
      CsiFinal(c, keys);
    }
    return;
  }
  if (state_ == State::kCsiIgnore) return;
  if (c <= 0x2F) {
    csi_intermediate_ = true;
    state_ = State::kCsiIntermediate;
    return;
  }
  // Parameter bytes 0x30..0x3F.
  if (state_ == State::kCsiIntermediate) {
    state_ = State::kCsiIgnore;
    return;
  }
  if (c >= 0x3C) {  // < = > ?: a private marker, only as the first byte
    if (state_ == State::kCsiEntry) {
      csi_private_ = true;
      state_ = State::kCsiParam;
    } else {
      state_ = State::kCsiIgnore;
    }
    return;
  }
  state_ = State::kCsiParam;
  csi_params_ = true;
  if (c == ';' || c == ':') {
    csi_separator_ = true;
  } else if (!csi_separator_) {
    csi_value_ = std::min(kMaxParameter, csi_value_ * 10 + static_cast<int>(c - '0'));
  }
}

void InputDecoder::CsiFinal(char32_t c, std::vector<int>& keys) {
  state_ = State::kGround;
  if (c == 'M' && !csi_params_ && !csi_private_ && !csi_intermediate_) {
    state_ = State::kMouse;  // X10 mouse report: button, column, row follow
    mouse_left_ = 3;
    return;
  }
  // Reports (mouse, focus, answers to queries) carry a private marker or
  // intermediates; the bracketed paste markers are ESC [ 200 ~ and 201 ~.
  // None of them is a key.
  if (csi_private_ || csi_intermediate_) return;
  if (c == '~' && !csi_separator_ && (csi_value_ == 200 || csi_value_ == 201)) return;
  keys.push_back(key::kExtended);
}

void InputDecoder::Ground(char32_t c, std::vector<int>& keys) {
  const bool was_cr = last_was_cr_;
  last_was_cr_ = false;
  if (IsC1(c)) {
    // The 8-bit controls, as UTF-8: the introducers start their sequences,
    // the rest are dropped.
    switch (c) {
      case 0x9B: EnterCsi(); return;                       // CSI
      case 0x9D: state_ = State::kOscString; break;        // OSC
      case 0x90:                                           // DCS
      case 0x98:                                           // SOS
      case 0x9E:                                           // PM
      case 0x9F:                                           // APC
        state_ = State::kControlString;
        break;
      case 0x8E:                                           // SS2
      case 0x8F:                                           // SS3
        state_ = State::kSingleShift;
        break;
      default: break;
    }
    introducer_only_ = false;
    return;
  }
  switch (c) {
    case 0x1B:
      EnterEscape(false);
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
      EmitCodePoint(c, keys);
  }
}

}  // namespace urok
