// Code page 866 texts, and the one place that converts between the code page,
// Unicode and UTF-8.
//
// Every text the programs show is a byte string in code page 866. Sources keep
// them readable in UTF-8; the `_cp` literal converts them while compiling, and a
// character the code page lacks (a Cyrillic і typed where the texts use the Latin
// i, say) stops the build instead of giving a silently different screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace urok::cp866 {

// Unicode code points of bytes 0x80..0xFF.
inline constexpr std::array<char32_t, 128> kHigh = {
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ nbsp
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Unicode code point of one byte. Bytes below 0x80 are ASCII.
constexpr char32_t ToUnicode(std::uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : kHigh[byte - 0x80];
}

// The byte for a code point, or nothing when the code page lacks it.
constexpr std::optional<std::uint8_t> FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

// Reads UTF-8 one byte at a time, for bytes that arrive in pieces (keys from
// a terminal). A character ends with kChar; a byte that is malformed where it
// stands is dropped (kDropped), and so is a character whose value UTF-8 may
// not carry (overlong, a surrogate, above 0x10FFFF). A byte that cuts a
// character short is not taken (kCutShort): the started character is
// dropped and the byte must be fed again, as the start of what follows.
class Utf8Reader {
 public:
  enum class Step { kChar, kMore, kDropped, kCutShort };

  constexpr Step Feed(std::uint8_t b, char32_t& out) {
    if (need_ > 0) {
      if ((b & 0xC0) != 0x80) {
        need_ = 0;
        return Step::kCutShort;
      }
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ > 0) return Step::kMore;
      if (cp_ < min_ || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) return Step::kDropped;
      out = cp_;
      return Step::kChar;
    }
    if (b < 0x80) {
      out = b;
      return Step::kChar;
    }
    if ((b & 0xE0) == 0xC0) { need_ = 1; cp_ = b & 0x1F; min_ = 0x80; }
    else if ((b & 0xF0) == 0xE0) { need_ = 2; cp_ = b & 0x0F; min_ = 0x800; }
    else if ((b & 0xF8) == 0xF0) { need_ = 3; cp_ = b & 0x07; min_ = 0x10000; }
    else return Step::kDropped;  // a stray continuation byte or an invalid lead byte
    return Step::kMore;
  }
  // Drops an unfinished character.
  constexpr void Reset() { need_ = 0; }
  // True while a character is unfinished.
  constexpr bool pending() const { return need_ > 0; }

 private:
  char32_t cp_ = 0;
  char32_t min_ = 0;
  int need_ = 0;
};

// Decodes one UTF-8 sequence starting at s[i]; advances i. Returns nothing for
// malformed input: i then points past the offending byte, or at the byte that
// cut the sequence short.
constexpr std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i) {
  Utf8Reader reader;
  char32_t cp = 0;
  while (i < s.size()) {
    switch (reader.Feed(static_cast<std::uint8_t>(s[i]), cp)) {
      case Utf8Reader::Step::kChar: ++i; return cp;
      case Utf8Reader::Step::kMore: ++i; break;
      case Utf8Reader::Step::kDropped: ++i; return std::nullopt;
      case Utf8Reader::Step::kCutShort: return std::nullopt;
    }
  }
  return std::nullopt;  // the text ends inside a character
}

// The byte a typed character stands for, or nothing when the code page lacks
// it. The Ukrainian і/І become the Latin i/I, the letters the texts use.
constexpr std::optional<std::uint8_t> TypedByte(char32_t cp) {
  if (cp == 0x0456) cp = U'i';
  if (cp == 0x0406) cp = U'I';
  return FromUnicode(cp);
}

// The pictographs a PC shows for the control bytes 0x00..0x1F (smileys, card
// suits, arrows...); 0x00 shows blank.
inline constexpr std::array<char32_t, 32> kControlPictures = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
inline constexpr char32_t kHouse = 0x2302;  // shown for 0x7F

// A near twin of a control pictograph that fonts commonly carry instead
// (▶ for ►, ◀ for ◄), or 0.
constexpr char32_t ControlPictureTwin(std::uint8_t byte) {
  return byte == 0x10 ? 0x25B6 : byte == 0x11 ? 0x25C0 : 0;
}

// The code point a code page 866 byte shows on screen, with the pictographs
// for the control bytes 0x00..0x1F and 0x7F.
constexpr char32_t ScreenCodePoint(std::uint8_t byte) {
  if (byte < 0x20) return kControlPictures[byte];
  if (byte == 0x7F) return kHouse;
  return ToUnicode(byte);
}

// Appends the UTF-8 form of one code point.
void AppendCodePoint(std::string& out, char32_t cp);

// Appends the UTF-8 form of one byte.
void AppendUtf8(std::string& out, std::uint8_t byte);

// The whole byte string as UTF-8.
std::string ToUtf8(std::string_view cp866);

// UTF-8 to code page 866 at run time: characters the code page lacks and
// malformed sequences are dropped. The Ukrainian і/І become the Latin i/I
// (see TypedByte).
std::string FromUtf8(std::string_view utf8);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char chars[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t N>
struct Converted {
  char bytes[N]{};
  std::size_t size = 0;
};

// Not constexpr on purpose: reaching it while compiling a literal is the error.
inline void CharacterMissingFromCodePage866() {}

template <std::size_t N>
consteval Converted<N> Convert(const Utf8Literal<N>& lit) {
  Converted<N> out;
  const std::string_view s = lit.view();
  std::size_t i = 0;
  while (i < s.size()) {
    const auto cp = DecodeUtf8(s, i);
    if (!cp) CharacterMissingFromCodePage866();
    const auto byte = FromUnicode(*cp);
    if (!byte) CharacterMissingFromCodePage866();
    out.bytes[out.size++] = static_cast<char>(*byte);
  }
  return out;
}

template <Utf8Literal L>
struct Storage {
  static constexpr Converted<sizeof(L.chars)> value = Convert(L);
};

}  // namespace detail
}  // namespace urok::cp866

namespace urok::literals {

// "Текст"_cp: the code page 866 bytes of a UTF-8 literal, as a string_view of
// static storage.
template <cp866::detail::Utf8Literal L>
consteval std::string_view operator""_cp() {
  return {cp866::detail::Storage<L>::value.bytes, cp866::detail::Storage<L>::value.size};
}

}  // namespace urok::literals
