#include "screen/input_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "screen/keys.h"
#include "screen/line_editor.h"

namespace urok {
namespace {

constexpr int kX = key::kExtended;
constexpr int kEsc = key::kEsc;
using Timing = InputDecoder::Timing;
using Keys = std::vector<int>;

Keys Decode(std::string_view bytes, Timing timing = Timing::kStream, bool flush = true) {
  InputDecoder decoder(timing);
  Keys keys;
  decoder.Feed(bytes, keys);
  if (flush) decoder.Flush(keys);
  return keys;
}

// ---- Text and control keys, and sequences in a byte stream ----

struct DecodeCase {
  const char* name;
  std::string bytes;
  Keys keys;
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, Decodes) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys) << GetParam().name; }

std::string CaseName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTable,
    ::testing::Values(
        DecodeCase{"ascii", "a1 ", {'a', '1', ' '}},
        DecodeCase{"cyrillic", "Яя", {0x9F, 0xEF}},
        DecodeCase{"ukrainian letters", "ЄєЇїЁёЎў", {0xF2, 0xF3, 0xF4, 0xF5, 0xF0, 0xF1, 0xF6, 0xF7}},
        DecodeCase{"ukrainian i becomes latin", "іІ", {'i', 'I'}},
        DecodeCase{"missing from code page", "€a😀", {'a'}},
        DecodeCase{"invalid utf-8", "\xC3(\xFF\x80\xE2\x82z", {'(', 'z'}},
        DecodeCase{"overlong", "\xC0\xAFq", {'q'}},
        DecodeCase{"enter forms", "\r\n\n\r", {13, 13, 13}},
        DecodeCase{"backspace forms", "\x7f\x08", {8, 8}},
        DecodeCase{"ctrl-c is break", "\x03", {key::kBreak}},
        DecodeCase{"controls pass", "\x01\x04\x06\x13\x18\x1a", {1, 4, 6, 0x13, 0x18, 0x1A}},
        DecodeCase{"arrows", "\x1b[A\x1bOB", {kX, kX}},
        DecodeCase{"csi with parameters", "\x1b[1;5C\x1b[15~x", {kX, kX, 'x'}},
        DecodeCase{"linux console f-keys", "\x1b[[A\x1b[[E", {kX, kX}},
        DecodeCase{"lone esc at flush", "\x1b", {kEsc}},
        // In a stream an Esc is the Esc key unless a sequence begins.
        DecodeCase{"esc esc", "\x1b\x1b", {kEsc, kEsc}},
        DecodeCase{"esc then a letter", "\x1bq", {kEsc, 'q'}},
        DecodeCase{"esc then enter", "\x1b\r", {kEsc, key::kEnter}},
        DecodeCase{"esc then an introducer alone", "\x1bO", {kEsc, 'O'}},
        // Controls inside a CSI act as keys and the CSI goes on (as a terminal
        // executes them); the rest of the sequence is still swallowed.
        DecodeCase{"enter inside a csi", "\x1b[1\r2Ax", {key::kEnter, kX, 'x'}},
        DecodeCase{"delete inside a csi is ignored", "\x1b[1\x7f" "2A", {kX}},
        // A control cuts an X10 mouse report short: it is a key of its own.
        DecodeCase{"enter cuts a mouse report", "\x1b[M \ra", {key::kEnter, 'a'}},
        DecodeCase{"enter after ss3", "\x1bO\r", {key::kEnter}},
        // A string goes on over lines and controls until its end.
        DecodeCase{"osc over lines", "\x1b]0;a\r\nb\x01\x7f\x07z", {'z'}},
        DecodeCase{"bel does not end a dcs", "\x1bPab\x07zz\x1b\\y", {'y'}}),
    [](const ::testing::TestParamInfo<DecodeCase>& param_info) { return CaseName(param_info.param.name); });

// ---- The escape-sequence table shared with the tmux paste test ----

// The bytes of a table entry, written as for printf %b.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'e') out += '\x1b';
    else if (c == 'a') out += '\x07';
    else if (c == 'r') out += '\r';
    else if (c == '\\') out += '\\';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      ADD_FAILURE() << "unknown escape \\" << c;
    }
  }
  return out;
}

struct Sequence {
  std::string name;
  std::string bytes;
  Keys keys;
  bool keyboard_only = false;
};

std::vector<Sequence> LoadSequences() {
  std::vector<Sequence> table;
  std::ifstream file(UROK_ESCAPE_SEQUENCES);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    if (fields.size() < 3) {
      ADD_FAILURE() << "bad line: " << line;
      continue;
    }
    Sequence entry{fields[0], Unescape(fields[1]), {}, fields.size() > 3 && fields[3] == "keyboard"};
    std::stringstream keys(fields[2]);
    for (std::string k; keys >> k;) {
      if (k == "X") entry.keys.push_back(kX);
      else if (k != "-") ADD_FAILURE() << "bad key " << k << " in: " << line;
    }
    table.push_back(entry);
  }
  return table;
}

const std::vector<Sequence>& Sequences() {
  static const std::vector<Sequence> table = LoadSequences();
  return table;
}

std::vector<Sequence> StreamSequences() {
  std::vector<Sequence> table;
  for (const Sequence& s : Sequences()) {
    if (!s.keyboard_only) table.push_back(s);
  }
  return table;
}

TEST(EscapeSequenceTable, IsThere) { EXPECT_GE(Sequences().size(), 40u) << UROK_ESCAPE_SEQUENCES; }

class SequenceTable : public ::testing::TestWithParam<Sequence> {
 protected:
  // The sequence between typed text: nothing of it may show, and nothing
  // typed around it may go.
  static Keys Around(const Keys& keys) {
    Keys all{'a', 'b'};
    all.insert(all.end(), keys.begin(), keys.end());
    all.push_back('c');
    return all;
  }
};

TEST_P(SequenceTable, WholeAtOnce) {
  const Sequence& s = GetParam();
  EXPECT_EQ(Decode(s.bytes, Timing::kKeyboard), s.keys);
  EXPECT_EQ(Decode("ab" + s.bytes + "c", Timing::kKeyboard), Around(s.keys));
}

TEST_P(SequenceTable, ByteByByte) {
  const Sequence& s = GetParam();
  InputDecoder decoder(Timing::kKeyboard);
  Keys keys;
  decoder.Feed("ab", keys);
  for (const char c : s.bytes) decoder.Feed(std::string_view(&c, 1), keys);
  decoder.Feed("c", keys);
  decoder.Flush(keys);
  EXPECT_EQ(keys, Around(s.keys));
}

TEST_P(SequenceTable, SplitAnywhere) {
  const Sequence& s = GetParam();
  const std::string bytes = "ab" + s.bytes + "c";
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    InputDecoder decoder(Timing::kKeyboard);
    Keys keys;
    decoder.Feed(std::string_view(bytes).substr(0, cut), keys);
    decoder.Feed(std::string_view(bytes).substr(cut), keys);
    decoder.Flush(keys);
    EXPECT_EQ(keys, Around(s.keys)) << "cut after byte " << cut;
  }
}

// In a byte stream (a pipe, the window's keys) the same, except for the
// entries that only a keyboard's timing makes Alt+key.
class StreamSequenceTable : public SequenceTable {};

TEST_P(StreamSequenceTable, InAByteStream) {
  const Sequence& s = GetParam();
  EXPECT_EQ(Decode("ab" + s.bytes + "c"), Around(s.keys));
}

TEST_P(SequenceTable, CtrlCInsideStillBreaks) {
  const Sequence& s = GetParam();
  for (std::size_t cut = 1; cut < s.bytes.size(); ++cut) {
    const Keys keys = Decode(s.bytes.substr(0, cut) + "\x03", Timing::kKeyboard);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key::kBreak), keys.end()) << "Ctrl-C after byte " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceTable, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& param_info) { return CaseName(param_info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sequences, StreamSequenceTable, ::testing::ValuesIn(StreamSequences()),
                         [](const ::testing::TestParamInfo<Sequence>& param_info) { return CaseName(param_info.param.name); });

// The whole table pasted at once between typed letters: the typed line holds
// just the letters.
TEST(EscapeSequenceTable, PastedIntoATypedLine) {
  std::string paste;
  for (const Sequence& s : Sequences()) paste += s.bytes;
  LineEditor editor;
  editor.Begin();
  for (const int k : Decode("ab" + paste + "c", Timing::kKeyboard)) editor.Apply(k);
  EXPECT_EQ(editor.line(), "abc");
}

// ---- The final byte of a CSI: any of 0x40..0x7E ----

// Every byte from '@' to '~' ends a CSI. A final byte taken for part of the
// sequence would leave it open and swallow the pupil's next key, so each case
// is followed by a plain key that must come through.
struct CsiFinalCase {
  const char* name;
  char final_byte;
};

class CsiFinalTable : public ::testing::TestWithParam<CsiFinalCase> {};

TEST_P(CsiFinalTable, EndsTheSequenceAndTheNextKeyComesThrough) {
  const char f = GetParam().final_byte;
  struct Start {
    std::string bytes;
    Keys keys;  // what the whole sequence is
  };
  const Start starts[] = {
      {"\x1b[", {kX}},            // no parameters
      {"\x1b[2", {kX}},           // one parameter
      {"\x1b[1;2", {kX}},         // two
      {"\xc2\x9b" "3", {kX}},      // the 8-bit CSI
      {"\x1b[?1", {}},            // a private report: no key
      {"\x1b[1 ", {}},            // with an intermediate: no key
  };
  for (const Start& start : starts) {
    const std::string bytes = start.bytes + f + "q";
    Keys want = start.keys;
    want.push_back('q');
    SCOPED_TRACE(CaseName(start.bytes));
    EXPECT_EQ(Decode(bytes), want);
    // On a keyboard with no quiet spell after it: only the final byte can
    // close the sequence before the 'q'.
    InputDecoder decoder(Timing::kKeyboard);
    Keys keys;
    decoder.Feed(bytes, keys);
    EXPECT_EQ(keys, want);
    EXPECT_FALSE(decoder.in_sequence());
  }
}

INSTANTIATE_TEST_SUITE_P(
    FinalBytes, CsiFinalTable,
    ::testing::Values(CsiFinalCase{"at sign 0x40, the first", '@'},
                      CsiFinalCase{"backslash 0x5C", '\\'},
                      CsiFinalCase{"grave 0x60", '`'},
                      CsiFinalCase{"tilde 0x7E, the last", '~'}),
    [](const ::testing::TestParamInfo<CsiFinalCase>& param_info) { return CaseName(param_info.param.name); });

// ---- However long ----

TEST(InputDecoder, SwallowsSequencesOfAnyLength) {
  const std::string params(100'000, '1');
  EXPECT_EQ(Decode("\x1b[" + params + "mz"), (Keys{kX, 'z'}));
  EXPECT_EQ(Decode("\xc2\x9b" + params + ";" + params + "~z"), (Keys{kX, 'z'}));
  const std::string text(1'000'000, 'x');
  EXPECT_EQ(Decode("\x1b]0;" + text + "\x07z"), Keys{'z'});
  EXPECT_EQ(Decode("\x1bP" + text + "\x1b\\z"), Keys{'z'});
  EXPECT_EQ(Decode("\x1b[?" + params + "hz"), Keys{'z'});
  // A huge first parameter is not taken for a paste marker.
  EXPECT_EQ(Decode("\x1b[" + params + "200~"), Keys{kX});
}

TEST(InputDecoder, AStringWaitsForItsEndAcrossFeedsAndFlushesOfAStream) {
  InputDecoder decoder(Timing::kStream);
  Keys keys;
  decoder.Feed("\x1b]0;tit", keys);
  decoder.Flush(keys);  // a stream's quiet spell does not end a string
  EXPECT_TRUE(decoder.in_sequence());
  EXPECT_FALSE(decoder.pending());  // and nothing in it waits on time
  decoder.Feed("le 123\r", keys);
  decoder.Flush(keys);
  decoder.Feed("\x07" "5", keys);
  EXPECT_EQ(keys, Keys{'5'});
  EXPECT_FALSE(decoder.in_sequence());
}

// On a keyboard a sequence begun by hand (Alt+Shift+P starts a device control
// string, Alt+[ a CSI) ends at the first quiet spell, so the keys typed after
// it are not swallowed until the pupil thinks of Esc.
TEST(InputDecoder, AQuietSpellEndsASequenceTypedOnAKeyboard) {
  for (const std::string start : {"\x1bPab", "\x1b]0;x", "\x1b[12", "\x1b_q"}) {
    SCOPED_TRACE(start);
    InputDecoder decoder(Timing::kKeyboard);
    Keys keys;
    decoder.Feed(start, keys);
    EXPECT_TRUE(decoder.pending());
    decoder.Flush(keys);
    EXPECT_FALSE(decoder.in_sequence());
    decoder.Feed("Iv\r", keys);
    EXPECT_EQ(keys, (Keys{'I', 'v', key::kEnter}));
  }
}

// ---- Ctrl-C, CAN and SUB ----

TEST(InputDecoder, CtrlCBreaksInEveryState) {
  // Ctrl-C at every point of a mixed run of states: it is never swallowed,
  // and what follows it is read afresh.
  const std::string run = "\x1b[1;2\x1b]0;t\x1b" "P\xc2\x9bq\x1bO\x1b(\x1b[M!\xd0";
  for (std::size_t cut = 0; cut <= run.size(); ++cut) {
    const Keys keys = Decode(run.substr(0, cut) + "\x03z", Timing::kKeyboard);
    ASSERT_GE(keys.size(), 2u) << cut;
    EXPECT_EQ(keys[keys.size() - 2], key::kBreak) << cut;
    EXPECT_EQ(keys.back(), 'z') << cut;
  }
}

TEST(InputDecoder, CanAndSubCancelASequenceAndAreKeysOutsideOne) {
  EXPECT_EQ(Decode("\x1b[1;5\x18" "5C"), (Keys{'5', 'C'}));
  EXPECT_EQ(Decode("\x1b]0;t\x1a" "ok"), (Keys{'o', 'k'}));
  EXPECT_EQ(Decode("\x1b[M!\x18!"), (Keys{0x18, '!'}));  // a control cuts a mouse report
  EXPECT_EQ(Decode("\x18\x1a"), (Keys{0x18, 0x1A}));
}

// ---- An Esc and time (the terminal keyboard) ----

// One step of a timed input: bytes, a pause, or a quiet spell.
struct Step {
  enum Kind { kBytes, kPause, kFlush } kind;
  std::string bytes;
};
Step Bytes(std::string b) { return {Step::kBytes, std::move(b)}; }
const Step kPause{Step::kPause, {}};
const Step kQuiet{Step::kFlush, {}};

struct TimedCase {
  const char* name;
  std::vector<Step> steps;
  Keys keys;
};

class TimedTable : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedTable, Decodes) {
  InputDecoder decoder(Timing::kKeyboard);
  Keys keys;
  for (const Step& step : GetParam().steps) {
    if (step.kind == Step::kBytes) decoder.Feed(step.bytes, keys);
    if (step.kind == Step::kPause) decoder.Pause();
    if (step.kind == Step::kFlush) decoder.Flush(keys);
  }
  decoder.Flush(keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    EscAndTime, TimedTable,
    ::testing::Values(
        TimedCase{"lone esc", {Bytes("\x1b"), kPause, kQuiet}, {kEsc}},
        TimedCase{"alt+1 sent together", {Bytes("\x1b"), Bytes("1")}, {kX}},
        TimedCase{"esc then 1 typed after it", {Bytes("\x1b"), kPause, Bytes("1")}, {kEsc, '1'}},
        TimedCase{"esc then enter typed after it", {Bytes("\x1b"), kPause, Bytes("\r")}, {kEsc, key::kEnter}},
        TimedCase{"esc then esc typed after it", {Bytes("\x1b"), kPause, Bytes("\x1b"), kQuiet}, {kEsc, kEsc}},
        TimedCase{"arrow split by a slow link", {Bytes("\x1b"), kPause, Bytes("[A")}, {kX}},
        TimedCase{"arrow split twice", {Bytes("\x1b"), kPause, Bytes("["), Bytes("1;5"), Bytes("C")}, {kX}},
        TimedCase{"esc then [ typed after it", {Bytes("\x1b"), kPause, Bytes("["), kQuiet}, {kEsc, '['}},
        // 'O' after a pause is a typed letter (a surname may start with it).
        TimedCase{"esc then O typed after it", {Bytes("\x1b"), kPause, Bytes("Ol")}, {kEsc, 'O', 'l'}},
        TimedCase{"alt+[ alone", {Bytes("\x1b["), kQuiet}, {kX}},
        TimedCase{"alt+O alone", {Bytes("\x1bO"), kQuiet}, {kX}},
        TimedCase{"alt+P alone does not start a string", {Bytes("\x1bP"), kQuiet, Bytes("12")}, {kX, '1', '2'}},
        TimedCase{"alt+space alone", {Bytes("\x1b "), kQuiet, Bytes("1")}, {kX, '1'}},
        TimedCase{"a pause inside a sequence changes nothing", {Bytes("\x1b[1;"), kPause, Bytes("5C")}, {kX}},
        // A quiet spell means the sequence was typed by hand: it is dropped
        // and what comes next is typed text.
        TimedCase{"a quiet spell ends a sequence", {Bytes("\x1b[1;"), kPause, kQuiet, Bytes("5C")}, {'5', 'C'}},
        // An Esc typed inside a runaway string ends it: the pupil gets out.
        TimedCase{"esc ends a string", {Bytes("\x1b]0;t"), Bytes("\x1b"), kPause, kQuiet, Bytes("1")}, {kEsc, '1'}},
        TimedCase{"st split by a pause", {Bytes("\x1b]0;t\x1b"), kPause, Bytes("\\1")}, {'1'}},
        TimedCase{"esc typed after a string's esc", {Bytes("\x1b]0;t\x1b"), kPause, Bytes("x")}, {kEsc, 'x'}}),
    [](const ::testing::TestParamInfo<TimedCase>& param_info) { return CaseName(param_info.param.name); });

TEST(InputDecoder, HoldsAnEscUntilMoreComesOrFlush) {
  InputDecoder decoder(Timing::kKeyboard);
  Keys keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.esc_pending());
  decoder.Feed("[", keys);
  EXPECT_TRUE(decoder.pending());  // Alt+[ or an arrow: time tells
  decoder.Feed("B", keys);
  EXPECT_EQ(keys, Keys{kX});
  EXPECT_FALSE(decoder.pending());
  EXPECT_FALSE(decoder.in_sequence());
}

TEST(InputDecoder, PauseMattersOnlyOnAKeyboard) {
  InputDecoder decoder;  // a stream
  Keys keys;
  decoder.Feed("\x1b", keys);
  decoder.Pause();
  decoder.Feed("OA", keys);
  EXPECT_EQ(keys, Keys{kX});
}

TEST(InputDecoder, Utf8SplitAcrossReads) {
  InputDecoder decoder;
  Keys keys;
  decoder.Feed("\xD0", keys);
  decoder.Feed("\xAF", keys);
  EXPECT_EQ(keys, Keys{0x9F});
}

}  // namespace
}  // namespace urok
