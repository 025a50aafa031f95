#include "journal/record.h"

#include <array>
#include <cstdio>
#include <random>

#include "journal/system.h"

namespace urok::journal {

namespace {

bool StartsAFormula(char first) { return first == '=' || first == '+' || first == '-' || first == '@'; }

// One `;`-separated piece: control characters dropped, and an apostrophe in
// front when it would start a formula. A tab or carriage return in front is
// dropped too, but what follows it may still be read as a formula by some
// programs, so such a piece is marked whatever follows; the check runs after
// the drop, so that a control character cannot hide an equals sign from it.
// A piece that already starts with an apostrophe before a formula sign or
// another apostrophe is marked as well: a reader takes one apostrophe off
// such a piece and so gets back what was typed.
void AppendPiece(std::string_view piece, std::string& out) {
  std::string kept;
  kept.reserve(piece.size() + 1);
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    kept += c;
  }
  const bool hidden = !piece.empty() && (piece.front() == '\t' || piece.front() == '\r');
  const bool quoted_sign = kept.size() >= 2 && kept[0] == '\'' && (StartsAFormula(kept[1]) || kept[1] == '\'');
  if (hidden || quoted_sign || (!kept.empty() && StartsAFormula(kept.front()))) out += '\'';
  out += kept;
}

}  // namespace

std::string SafeField(std::string_view text) {
  std::string kept;
  kept.reserve(text.size() + 3);
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = text.find(';', start);
    AppendPiece(text.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start),
                kept);
    if (semicolon == std::string_view::npos) break;
    kept += ';';
    start = semicolon + 1;
  }
  if (kept.find_first_of(",;\"\r\n") == std::string::npos) return kept;
  std::string quoted = "\"";
  for (const char c : kept) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string FormatLine(const Record& r) {
  const std::array<const std::string*, 16> fields = {
      &r.time,    &r.host,    &r.program, &r.school_year, &r.surname,
      &r.status,  &r.asked,   &r.correct, &r.percent,     &r.mark,
      &r.didactics, &r.methodology, &r.technology, &r.answers, &r.ticket, &r.record_id,
  };
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += SafeField(*fields[i]);
  }
  line += kLineEnd;
  return line;
}

std::string LocalTimestamp(std::time_t when) {
  std::tm local{};
  long offset = 0;
  if (!system::LocalTime(when, local, offset)) return {};
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset in the extended form, +02:00 (strftime's %z gives +0200).
  const int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60 % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(text, n) + zone;
}

std::string NewRecordId() {
  unsigned char bytes[16];
  // The system's random source (a browser's too).
  if (!system::RandomBytes(bytes, sizeof bytes)) {
    // No kernel random source (a very old kernel, a sandbox that forbids the
    // call): the library's device-backed generator still gives unique ids.
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(2 * sizeof bytes);
  for (const unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

}  // namespace urok::journal
