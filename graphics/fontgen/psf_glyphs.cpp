// Build-time converter: reads a console font (PSF version 1 or 2, gzipped or
// plain, with a Unicode table) and writes a C++ source file holding 256 glyphs
// indexed by code page 866 byte, one byte per glyph row, the leftmost pixel in
// the top bit.
//
//   psf_glyphs --height 8 --name kFont8x8 --header graphics/font8x8.h IN.psf.gz OUT.cpp
//
// Every printable byte of the code page must find its glyph, or the converter
// fails and so does the build. The control bytes 0x01..0x1F and 0x7F get the
// usual PC pictographs (smiley, card suits, arrows...) when the font has them
// and stay blank otherwise; byte 0x00 is always blank.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/cp866.h"

namespace {

struct Font {
  int height = 0;
  int width = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // rows of one glyph
  std::map<char32_t, std::size_t> by_code_point;  // first glyph that claims a code point
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "psf_glyphs: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open font file " + path);
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[16384];
  for (;;) {
    const int n = gzread(file, buffer, sizeof buffer);
    if (n < 0) {
      gzclose(file);
      Fail("cannot read font file " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  gzclose(file);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 |
         std::uint32_t{d[at + 3]} << 24;
}

void ReadGlyphs(Font& font, const std::vector<std::uint8_t>& d, std::size_t at, std::size_t count,
                std::size_t glyph_bytes) {
  if (font.width != 8) Fail("only fonts 8 pixels wide are supported");
  if (at + count * glyph_bytes > d.size()) Fail("font file is truncated");
  for (std::size_t g = 0; g < count; ++g) {
    const auto* p = d.data() + at + g * glyph_bytes;
    font.glyphs.emplace_back(p, p + font.height);
  }
}

void Claim(Font& font, char32_t cp, std::size_t glyph) { font.by_code_point.emplace(cp, glyph); }

// Version 1: 4-byte header, 256 or 512 glyphs, UCS-2 table with 0xFFFF ending
// each glyph's entry and 0xFFFE starting sequences (skipped).
Font ParsePsf1(const std::vector<std::uint8_t>& d) {
  Font font;
  const std::uint8_t mode = d[2];
  font.height = d[3];
  font.width = 8;
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  ReadGlyphs(font, d, 4, count, static_cast<std::size_t>(font.height));
  if ((mode & 0x02) == 0) Fail("font has no Unicode table");
  std::size_t at = 4 + count * static_cast<std::size_t>(font.height);
  for (std::size_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > d.size()) Fail("Unicode table is truncated");
      const char32_t u = d[at] | d[at + 1] << 8;
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;
      else if (!in_sequence) Claim(font, u, g);
    }
  }
  return font;
}

// Version 2: 32-byte header, UTF-8 table with 0xFF ending each glyph's entry
// and 0xFE starting sequences (skipped).
Font ParsePsf2(const std::vector<std::uint8_t>& d) {
  if (d.size() < 32) Fail("font file is truncated");
  Font font;
  const std::uint32_t header_size = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  const std::uint32_t count = Le32(d, 16);
  const std::uint32_t glyph_bytes = Le32(d, 20);
  font.height = static_cast<int>(Le32(d, 24));
  font.width = static_cast<int>(Le32(d, 28));
  ReadGlyphs(font, d, header_size, count, glyph_bytes);
  if ((flags & 0x01) == 0) Fail("font has no Unicode table");
  std::size_t at = header_size + std::size_t{count} * glyph_bytes;
  const std::string_view table(reinterpret_cast<const char*>(d.data()) + at, d.size() - at);
  std::size_t i = 0;
  for (std::size_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (i >= table.size()) Fail("Unicode table is truncated");
      const auto byte = static_cast<std::uint8_t>(table[i]);
      if (byte == 0xFF) {
        ++i;
        break;
      }
      if (byte == 0xFE) {
        in_sequence = true;
        ++i;
        continue;
      }
      const auto cp = urok::cp866::DecodeUtf8(table, i);
      if (cp && !in_sequence) Claim(font, *cp, g);
    }
  }
  return font;
}

Font Parse(const std::vector<std::uint8_t>& d) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return ParsePsf1(d);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) return ParsePsf2(d);
  Fail("not a PSF console font");
}

std::optional<std::size_t> Find(const Font& font, char32_t cp) {
  if (cp == 0) return std::nullopt;
  const auto it = font.by_code_point.find(cp);
  if (it == font.by_code_point.end()) return std::nullopt;
  return it->second;
}

struct Options {
  int height = 0;
  std::string name;
  std::string header;
  std::string input;
  std::string output;
};

Options ParseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if ((a == "--height" || a == "--name" || a == "--header") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (a == "--height") o.height = std::atoi(value.c_str());
      else if (a == "--name") o.name = value;
      else o.header = value;
    } else {
      rest.emplace_back(a);
    }
  }
  if (rest.size() != 2 || (o.height != 8 && o.height != 16) || o.name.empty()) {
    Fail("usage: psf_glyphs --height 8|16 --name NAME [--header H] INPUT.psf[.gz] OUTPUT.cpp");
  }
  o.input = rest[0];
  o.output = rest[1];
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArgs(argc, argv);
  const Font font = Parse(ReadAll(options.input));
  if (font.height != options.height) {
    Fail(options.input + " has glyphs " + std::to_string(font.height) + " rows high, not " +
         std::to_string(options.height));
  }

  std::vector<std::vector<std::uint8_t>> table(256, std::vector<std::uint8_t>(font.height, 0));
  std::string missing;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0) continue;  // always blank
    const auto b = static_cast<std::uint8_t>(byte);
    std::optional<std::size_t> glyph = Find(font, urok::cp866::ScreenCodePoint(b));
    if (!glyph) glyph = Find(font, urok::cp866::ControlPictureTwin(b));
    // The control bytes stay blank in a font without their pictographs.
    if (!glyph && byte >= 0x20 && byte != 0x7F) {
      char hex[16];
      std::snprintf(hex, sizeof hex, " 0x%02X", byte);
      missing += hex;
    }
    if (glyph) table[byte] = font.glyphs[*glyph];
  }
  if (!missing.empty()) Fail(options.input + " lacks glyphs for code page 866 bytes" + missing);

  std::ofstream out(options.output);
  if (!out) Fail("cannot write " + options.output);
  out << "// Generated by psf_glyphs from " << options.input << "; do not edit.\n";
  if (!options.header.empty()) out << "#include \"" << options.header << "\"\n\n";
  out << "#include <array>\n#include <cstdint>\n\nnamespace urok {\n\n";
  out << "extern const std::array<std::array<std::uint8_t, " << font.height << ">, 256> "
      << options.name << ";\n";
  out << "const std::array<std::array<std::uint8_t, " << font.height << ">, 256> " << options.name
      << " = {{\n";
  for (int byte = 0; byte < 256; ++byte) {
    out << "    {{";
    for (int row = 0; row < font.height; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", table[byte][row]);
      out << (row ? ", " : "") << hex;
    }
    char comment[16];
    std::snprintf(comment, sizeof comment, "  // 0x%02X", byte);
    out << "}}," << comment << "\n";
  }
  out << "}};\n\n}  // namespace urok\n";
  out.close();
  if (!out) Fail("cannot write " + options.output);
  return 0;
}
