// Arbitrary bytes as a pupil's keyboard would send them: through the key
// decoder, the line editor and the text screen, the number reader and the
// terminal encoder. Nothing may crash, a typed line holds at most 126
// characters, and the cursor never leaves the window.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/exit.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/number_format.h"
#include "screen/scripted_device.h"
#include "screen/terminal_charset.h"
#include "screen/terminal_output.h"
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
  return 0;
}
