// Arbitrary bytes as a pupil's keyboard would send them: through the key
// decoder, the line editor and the text screen, the number reader and the
// terminal encoder; and as a script would pipe them into the headless display,
// split into reads at arbitrary points. Nothing may crash, a typed line holds
// at most 126 characters, the cursor never leaves the window, and the piped
// lines come out the same however the reads split them.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>

#include "platform/exit.h"
#include "devices/dump/dump_device.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/number_format.h"
#include "testing/scripted_device.h"
#include "devices/terminal/terminal_charset.h"
#include "devices/terminal/terminal_output.h"
#include "screen/text_screen.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void DecoderKeys(std::string_view bytes, urok::InputDecoder::Timing timing) {
  urok::InputDecoder decoder(timing);
  std::vector<int> keys;
  // Bytes arrive in pieces of varying length, as reads return them, with
  // pauses and quiet spells between some of them.
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = 1 + b % 7;
    decoder.Feed(bytes.substr(i, n), keys);
    if (b & 0x40) decoder.Pause();
    if ((b & 0x30) == 0x30) decoder.Flush(keys);
    i += n;
  }
  decoder.Flush(keys);
  Check(!decoder.pending());
  for (const int k : keys) {
    Check((k >= 0 && k <= 0xFF) || k == urok::key::kExtended || k == urok::key::kBreak);
  }
  // A Ctrl-C is never swallowed, whatever came before it.
  const std::size_t before = keys.size();
  decoder.Feed("\x03", keys);
  Check(keys.size() == before + 1 && keys.back() == urok::key::kBreak && !decoder.in_sequence());
}

void CursorInWindow(const urok::TextScreen& screen, int width, int height) {
  Check(screen.WhereX() >= 1 && screen.WhereX() <= width);
  Check(screen.WhereY() >= 1 && screen.WhereY() <= height);
}

void Typing(std::string_view bytes) {
  if (bytes.size() < 3) return;
  // The first bytes choose a window; the rest is typed.
  const int x1 = 1 + static_cast<unsigned char>(bytes[0]) % 80;
  const int y1 = 1 + static_cast<unsigned char>(bytes[1]) % 25;
  const int x2 = x1 + static_cast<unsigned char>(bytes[2]) % (81 - x1);
  const int y2 = std::min(25, y1 + static_cast<unsigned char>(bytes[2]) % 7);
  bytes.remove_prefix(3);

  urok::ScriptedDevice device;
  std::size_t i = 0;
  while (i < bytes.size()) {  // typed in several goes, as a pupil would
    const std::size_t n = 1 + static_cast<unsigned char>(bytes[i]) % 64;
    device.Type(bytes.substr(i, n));
    i += n;
  }
  urok::TextScreen screen(device);
  screen.Window(x1, y1, x2, y2);
  screen.TextBackground(3);
  screen.ClrScr();
  const int width = x2 - x1 + 1;
  const int height = y2 - y1 + 1;
  urok::RunProgram([&] {
    for (int round = 0;; ++round) {
      switch (round % 3) {
        case 0: {
          const std::string line = screen.ReadText(255);
          Check(line.size() <= urok::LineEditor::kMaxLength);
          screen.ReadLn();
          screen.Write(line);
          break;
        }
        case 1:
          screen.Write(static_cast<std::int64_t>(screen.ReadWhole().value), 5);
          break;
        default:
          screen.Write(screen.ReadChar());
          break;
      }
      CursorInWindow(screen, width, height);
    }
  });
  CursorInWindow(screen, width, height);

  // The screen the pupil made, drawn for a terminal: cells never turn into
  // control bytes; every Esc starts a CSI sequence.
  static const urok::Charset charset("UTF-8");
  urok::ScreenEncoder encoder(charset, {.color = true, .repeat = true});
  const std::string frame = encoder.Frame(screen.image());
  for (std::size_t k = 0; k < frame.size(); ++k) {
    const auto c = static_cast<unsigned char>(frame[k]);
    if (c == 0x1B) Check(k + 1 < frame.size() && frame[k + 1] == '[');
    else Check(c >= 0x20 || c == '\r' || c == '\n' || c == '\b');
  }
}

// The lengths of the reads the bytes arrive in: chosen by the first byte, from
// one byte up; `whole` gives the longest reads the display makes.
std::vector<std::size_t> Pieces(std::string_view bytes, bool whole) {
  std::vector<std::size_t> pieces;
  std::minstd_rand random(bytes.empty() ? 1u : 1u + static_cast<unsigned char>(bytes[0]));
  for (std::size_t left = bytes.size(); left > 0;) {
    const std::size_t n = std::min(left, whole ? urok::DumpDevice::kChunk : 1 + random() % 48);
    pieces.push_back(n);
    left -= n;
  }
  return pieces;
}

void PipedKeys(std::string_view bytes) {
  std::vector<int> keys[2];
  for (const bool whole : {true, false}) {
    urok::PipedLines lines;
    std::string_view rest = bytes;
    for (const std::size_t n : Pieces(bytes, whole)) {
      lines.Feed(rest.substr(0, n), keys[whole]);
      rest.remove_prefix(n);
    }
    lines.End(keys[whole]);
  }
  Check(keys[0] == keys[1]);
}

struct DumpRun {
  std::vector<std::string> lines;
  std::string screen;
  int code = -1;
};

// The bytes piped into the headless display as reads of the given lengths (a
// packet socket keeps each write one read), the lines read back as a program
// reads them, and the screen it prints at the end.
DumpRun ThroughDump(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  int in[2];
  int out[2];
  Check(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, in) == 0);
  Check(::socketpair(AF_UNIX, SOCK_STREAM, 0, out) == 0);
  std::thread writer([&] {
    std::string_view rest = bytes;
    for (const std::size_t n : pieces) {
      if (::write(in[1], rest.data(), n) != static_cast<ssize_t>(n)) break;
      rest.remove_prefix(n);
    }
    ::shutdown(in[1], SHUT_WR);
  });
  DumpRun run;
  {
    urok::DumpDevice device(in[0], out[1]);
    urok::TextScreen screen(device, {.fast = true});
    run.code = urok::RunProgram([&] {
      for (;;) {
        run.lines.push_back(screen.ReadText(255));
        screen.ReadLn();
      }
    });
  }  // the screen is printed here
  writer.join();
  ::shutdown(out[1], SHUT_WR);
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) run.screen.append(chunk, static_cast<std::size_t>(n));
  for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
  return run;
}

void DumpReading(std::string_view bytes) {
  const DumpRun whole = ThroughDump(bytes, Pieces(bytes, true));
  const DumpRun split = ThroughDump(bytes, Pieces(bytes, false));
  Check(whole.code == urok::kExitInputEnded || whole.code == urok::kExitBreak);
  for (const std::string& line : whole.lines) {
    Check(line.size() <= urok::LineEditor::kMaxLength);
    for (const char c : line) Check(static_cast<unsigned char>(c) >= 0x20);
  }
  // 25 lines of text: no control byte but the line feeds.
  int line_feeds = 0;
  for (const char c : whole.screen) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') ++line_feeds;
    else Check(b >= 0x20 && b != 0x7F);
  }
  Check(line_feeds == 25);
  Check(split.code == whole.code);
  Check(split.lines == whole.lines);
  Check(split.screen == whole.screen);
}

void Numbers(std::string_view bytes) {
  const auto n = urok::ParseWholeNumber(bytes);
  if (!n.ok) Check(n.value == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecoderKeys(bytes, urok::InputDecoder::Timing::kStream);
  DecoderKeys(bytes, urok::InputDecoder::Timing::kKeyboard);
  Numbers(bytes.substr(0, 40));
  Typing(bytes);
  PipedKeys(bytes);
  DumpReading(bytes);
  return 0;
}
