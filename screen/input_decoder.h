// Turns the bytes a terminal sends into key codes.
//
// UTF-8 text becomes code page 866 bytes (the Ukrainian і/І become the Latin
// i/I); characters the code page lacks and malformed UTF-8 are dropped.
//
// Escape sequences are parsed by the states of an ECMA-48 / DEC terminal
// parser (escape, escape intermediate, CSI entry/parameter/intermediate/
// ignore, the OSC string, and the DCS, SOS, PM and APC strings), from their
// 7-bit form (ESC [, ESC ], ...) or their 8-bit C1 form sent as UTF-8
// (U+009B, U+009D, ...). Each sequence is swallowed whole, however long it is:
// only a few facts about it are remembered, so there is no length at which its
// tail could spill out as typed text. Keys come out of them as one kExtended
// key each (arrows, function keys, Alt+key); reports and strings (mouse
// reports, the bracketed paste markers, OSC/DCS/APC/PM/SOS strings) give no
// key at all. Within a sequence, Ctrl-C still gives kBreak and ends the
// sequence, CAN and SUB cancel it, an Esc starts a new one, and the other
// control characters act as the keys they are (as a terminal executes them).
// A string ends with ST (ESC \ or U+009C), an OSC also with BEL.
//
// An Esc cannot be told from the start of a sequence or from Alt+key until
// more bytes come or some time passes. The decoder has no clock: its caller
// says what time did (see Pause and Flush).
#pragma once

#include <string_view>
#include <vector>

#include "codepage/cp866.h"

namespace urok {

class InputDecoder {
 public:
  enum class Timing {
    // A byte stream whose timing says nothing (a pipe, the window's keys, a
    // script): an Esc is the Esc key unless a sequence introducer follows it.
    kStream,
    // A terminal keyboard read as it is typed: an Esc that arrives together
    // with a key is Alt with that key (ignored like any extended key); the
    // caller calls Pause() when the input has paused after an Esc, so that
    // what follows is a separately typed key.
    kKeyboard,
  };

  explicit InputDecoder(Timing timing = Timing::kStream) : timing_(timing) {}

  // Decodes bytes, appending key codes. However the bytes are split between
  // calls, they count as having arrived together.
  void Feed(std::string_view bytes, std::vector<int>& keys);
  // The input paused after the bytes fed so far (longer than a terminal takes
  // to send one key's bytes). A pending Esc then stood alone: a printable key
  // after it is typed on its own (Esc, then the key) rather than Alt+key, and
  // only '[' still continues it into a sequence, whose bytes a slow link may
  // have split.
  void Pause();
  // Completes what waits on time, as if no more bytes will follow soon: a
  // lone Esc becomes the Esc key, an Esc with only its introducer (ESC [,
  // ESC O, ...) becomes Alt+key (or, after a pause, the Esc key and the
  // character), an unfinished UTF-8 character is dropped. On a stream, a
  // sequence or string under way stays under way: its end may still come. On
  // a keyboard it is dropped: a terminal sends a sequence's bytes together, so
  // a quiet spell inside one means keys typed by hand (Alt+Shift+P starts a
  // device control string), and what the pupil types next must show.
  void Flush(std::vector<int>& keys);
  // Drops a sequence or string under way and an unfinished character, so the
  // bytes after start afresh (a piped line's end ends whatever it holds).
  void Reset() {
    state_ = State::kGround;
    utf8_.Reset();
  }
  // True while bytes are held back whose meaning depends on time (the caller
  // then calls Flush after a short wait).
  bool pending() const {
    return state_ == State::kEscape || IntroducerOnly() || utf8_.pending() ||
           (timing_ == Timing::kKeyboard && state_ != State::kGround);
  }
  // True while only an Esc is held back.
  bool esc_pending() const { return state_ == State::kEscape; }
  // True while a sequence or string is being swallowed.
  bool in_sequence() const { return state_ != State::kGround; }
  // True when nothing is held: the next byte starts afresh, and a printable
  // ASCII byte (0x20..0x7E) would come out as that very key.
  bool at_rest() const { return state_ == State::kGround && !utf8_.pending(); }
  // The caller dropped printable ASCII bytes at rest instead of feeding them,
  // knowing their keys would be ignored: leaves the decoder as they would have.
  void SkippedPrintable() { last_was_cr_ = false; }

 private:
  enum class State {
    kGround,
    kEscape,            // after ESC
    kEscIntermediate,   // ESC and intermediate bytes (0x20..0x2F)
    kCsiEntry,          // after ESC [ or U+009B
    kCsiParam,          // parameter bytes (0x30..0x3F)
    kCsiIntermediate,   // intermediate bytes (0x20..0x2F) after the parameters
    kCsiIgnore,         // a malformed CSI: swallowed up to its final byte
    kMouse,             // CSI M: an X10 mouse report's three raw bytes follow
    kConsoleFkey,       // ESC [ [: the Linux console's F1..F5, one byte follows
    kSingleShift,       // SS2 or SS3: one character follows
    kOscString,         // ends with ST or BEL
    kControlString,     // DCS, SOS, PM, APC: ends with ST
  };

  void Byte(unsigned char b, std::vector<int>& keys);
  void Char(char32_t c, std::vector<int>& keys);
  void EscapeChar(char32_t c, std::vector<int>& keys);
  void SequenceChar(char32_t c, std::vector<int>& keys);
  void Ground(char32_t c, std::vector<int>& keys);
  void EnterEscape(bool in_string);
  void EnterCsi();
  void EnterIntroduced(State state, char32_t introducer, bool late);
  void CsiFinal(char32_t c, std::vector<int>& keys);
  bool IntroducerOnly() const { return introducer_only_ && state_ != State::kGround && state_ != State::kEscape; }

  Timing timing_;
  State state_ = State::kGround;
  // The pending Esc.
  bool esc_late_ = false;       // it stood alone for a while (Pause)
  bool esc_in_string_ = false;  // it came inside a string: ESC \ is ST
  // A sequence entered from ESC that holds only its introducer so far.
  bool introducer_only_ = false;
  bool introducer_late_ = false;
  char32_t introducer_ = 0;
  // What is remembered of a CSI: enough to tell keys from reports.
  bool csi_private_ = false;       // a private marker (< = > ?) came first
  bool csi_intermediate_ = false;  // intermediate bytes came
  bool csi_params_ = false;        // parameter bytes came
  bool csi_separator_ = false;     // more than one parameter
  int csi_value_ = 0;              // the first parameter, saturating
  int mouse_left_ = 0;
  // UTF-8 being assembled.
  cp866::Utf8Reader utf8_;
  bool last_was_cr_ = false;
};

}  // namespace urok
