#include "journal/record.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>

namespace urok::journal {

std::string SafeField(std::string_view text) {
  std::string kept;
  kept.reserve(text.size() + 3);
  // A tab or carriage return in front is dropped below, but what follows it
  // may still be read as the start of a formula by some programs: mark it too.
  bool formula = !text.empty() && (text.front() == '\t' || text.front() == '\r');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    kept += c;
  }
  // Checked after the drop, so that a control character in front cannot hide
  // an equals sign from the check.
  if (!kept.empty()) {
    const char first = kept.front();
    formula = formula || first == '=' || first == '+' || first == '-' || first == '@';
  }
  if (formula) kept.insert(kept.begin(), '\'');
  if (kept.find_first_of(",\"\r\n") == std::string::npos) return kept;
  std::string quoted = "\"";
  for (const char c : kept) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string FormatLine(const Record& r) {
  const std::array<const std::string*, 15> fields = {
      &r.time,    &r.host,    &r.program, &r.school_year, &r.surname,
      &r.status,  &r.asked,   &r.correct, &r.percent,     &r.mark,
      &r.didactics, &r.methodology, &r.technology, &r.answers, &r.ticket,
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
  if (!localtime_r(&when, &local)) return {};
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset in the extended form, +02:00 (strftime's %z gives +0200).
  const long offset = local.tm_gmtoff;
  const int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60 % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(text, n) + zone;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace urok::journal
