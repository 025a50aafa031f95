#include "report/journal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/csv.h"
#include "report/text.h"

namespace urok::report {
namespace {

constexpr int kColumnCount = static_cast<int>(kJournalColumns.size());
enum Column {
  kTime, kHost, kProgram, kSchoolYear, kSurname, kStatus, kAsked, kCorrect,
  kPercent, kMark, kDidactics, kMethodology, kTechnology, kAnswers, kTicket,
};

// Where each known column stands in the records, -1 when the header lacks it.
struct ColumnMap {
  std::array<int, kColumnCount> index{};
  std::size_t width = kColumnCount;  // number of columns the header names

  static ColumnMap Default() {
    ColumnMap map;
    for (int i = 0; i < kColumnCount; ++i) map.index[i] = i;
    return map;
  }
};

std::string_view WithoutBom(std::string_view s) {
  if (s.starts_with(kUtf8Bom)) s.remove_prefix(kUtf8Bom.size());
  return s;
}

// A header line: its names include "time", "program" and "status". Journals
// joined end to end carry a header (and a BOM) in the middle; such a line
// starts a new column layout.
std::optional<ColumnMap> AsHeader(const std::vector<std::string>& fields) {
  ColumnMap map;
  map.index.fill(-1);
  map.width = fields.size();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string_view name = WithoutBom(fields[f]);
    for (int c = 0; c < kColumnCount; ++c) {
      if (kJournalColumns[c] == name && map.index[c] < 0) map.index[c] = static_cast<int>(f);
    }
  }
  if (map.index[kTime] < 0 || map.index[kProgram] < 0 || map.index[kStatus] < 0) return std::nullopt;
  return map;
}

template <typename T>
std::optional<T> ParseInt(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(std::string_view s) {
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digits(std::string_view s) { return *ParseInt<int>(s); }

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The writer's safety apostrophe in front of a formula-like field.
std::string_view WithoutFormulaGuard(std::string_view s) {
  if (s.size() >= 2 && s[0] == '\'' && std::string_view("=+-@\t\r").find(s[1]) != std::string_view::npos) {
    s.remove_prefix(1);
  }
  return s;
}

std::string TextField(std::string_view s) { return ValidUtf8(WithoutFormulaGuard(s)); }

bool IsProgramName(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

struct Parsed {
  std::optional<JournalRecord> record;
  std::string reason;  // why it was not read
};

Parsed Fail(std::string reason) { return {std::nullopt, std::move(reason)}; }

Parsed ParseRecord(const std::vector<std::string>& fields, const ColumnMap& map) {
  if (fields.size() < map.width) {
    return Fail("too few fields (" + std::to_string(fields.size()) + " of " + std::to_string(map.width) + ")");
  }
  const auto field = [&](Column c) -> std::string_view {
    const int i = map.index[c];
    return i < 0 ? std::string_view() : std::string_view(fields[static_cast<std::size_t>(i)]);
  };
  // The writer drops line ends from every field, so a record never spans
  // lines; one that does is a quote left open by a torn or garbled line.
  for (const std::string& f : fields) {
    if (f.find_first_of("\r\n") != std::string::npos) return Fail("a quote left open");
  }
  JournalRecord r;
  r.time = std::string(field(kTime));
  const auto seconds = ParseJournalTime(r.time);
  if (!seconds) return Fail("no valid time");
  r.utc_seconds = *seconds;
  r.date = r.time.substr(0, 10);

  r.program = std::string(field(kProgram));
  if (!IsProgramName(r.program)) return Fail("no valid program name");
  if (field(kStatus) == "completed") r.status = Status::kCompleted;
  else if (field(kStatus) == "interrupted") r.status = Status::kInterrupted;
  else return Fail("unknown status");
  r.host = TextField(field(kHost));
  r.school_year = TextField(field(kSchoolYear));
  r.surname = TextField(field(kSurname));

  if (r.program == "ticketdraw") {
    r.ticket = ParseInt<int>(field(kTicket));
    if (!r.ticket || *r.ticket < 0 || *r.ticket > 999) return Fail("no valid ticket number");
    return {std::move(r), {}};
  }

  // A test run: counts, scores and the answers, which must agree with each
  // other, so that a record cut short or garbled is never read as a result.
  r.asked = ParseInt<int>(field(kAsked));
  r.correct = ParseInt<int>(field(kCorrect));
  if (!r.asked || *r.asked < 0 || *r.asked > 10000) return Fail("no valid question count");
  if (!r.correct || *r.correct < 0 || *r.correct > *r.asked) return Fail("no valid correct count");
  if (!field(kPercent).empty()) {
    r.percent = ParseNumber(field(kPercent));
    if (!r.percent || *r.percent < 0 || *r.percent > 100) return Fail("no valid percent");
  }
  if (!field(kMark).empty()) {
    r.mark = ParseInt<int>(field(kMark));
    if (!r.mark || *r.mark < 0 || *r.mark > 12) return Fail("no valid mark");
  }
  constexpr Column kNotionColumns[] = {kDidactics, kMethodology, kTechnology};
  for (std::size_t n = 0; n < 3; ++n) {
    const std::string_view s = field(kNotionColumns[n]);
    if (s.empty()) continue;
    r.notions[n] = ParseNumber(s);
    if (!r.notions[n] || *r.notions[n] < 0 || *r.notions[n] > 100) return Fail("no valid notion percent");
  }
  auto answers = ParseAnswers(field(kAnswers));
  if (!answers) return Fail("malformed answers");
  const auto count = static_cast<int>(answers->size());
  // An interrupted run may stop on a question that was shown but not answered.
  const bool count_fits = r.status == Status::kCompleted ? count == *r.asked
                                                        : count == *r.asked || count + 1 == *r.asked;
  if (!count_fits) return Fail("answers do not match the question count");
  const auto right = std::count_if(answers->begin(), answers->end(), [](const Answer& a) { return a.right; });
  if (right != *r.correct) return Fail("answers do not match the correct count");
  r.answers = std::move(*answers);
  return {std::move(r), {}};
}

// Offsets after which a journal line starts: 0 and the first byte after each
// line end.
std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

int LineOf(const std::vector<std::size_t>& starts, std::size_t offset) {
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

// Where a record could start inside a line: the writer appends after a line
// torn by a power cut, so the next record may stand right behind the torn one.
bool LooksLikeTimeAt(std::string_view text, std::size_t i) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (i + kShape.size() > text.size()) return false;
  for (std::size_t k = 0; k < kShape.size(); ++k) {
    const char c = text[i + k];
    if (kShape[k] == 'd' ? (c < '0' || c > '9') : c != kShape[k]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseJournalTime(std::string_view s) {
  // 2026-12-16T19:42:35+02:00 or ...Z
  if (s.size() < 20 || !LooksLikeTimeAt(s, 0)) return std::nullopt;
  const int year = Digits(s.substr(0, 4));
  const int month = Digits(s.substr(5, 2));
  const int day = Digits(s.substr(8, 2));
  const int hour = Digits(s.substr(11, 2));
  const int minute = Digits(s.substr(14, 2));
  const int second = Digits(s.substr(17, 2));
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::string_view zone = s.substr(19);
  int offset_minutes = 0;
  if (zone == "Z") {
    offset_minutes = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && IsDigits(zone.substr(1, 2)) &&
             zone[3] == ':' && IsDigits(zone.substr(4, 2))) {
    const int h = Digits(zone.substr(1, 2));
    const int m = Digits(zone.substr(4, 2));
    if (h > 18 || m > 59) return std::nullopt;
    offset_minutes = (zone[0] == '-' ? -1 : 1) * (h * 60 + m);
  } else {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
         std::int64_t{offset_minutes} * 60;
}

std::optional<std::vector<Answer>> ParseAnswers(std::string_view field) {
  std::vector<Answer> answers;
  if (field.empty()) return answers;
  std::size_t start = 0;
  while (start <= field.size()) {
    std::size_t end = field.find(';', start);
    if (end == std::string_view::npos) end = field.size();
    const std::string_view item = field.substr(start, end - start);
    const std::size_t c1 = item.find(':');
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : item.find(':', c1 + 1);
    if (c2 == std::string_view::npos || item.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view id = item.substr(0, c1);
    const std::string_view number = item.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view right = item.substr(c2 + 1);
    const bool id_ok = !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!id_ok || (right != "0" && right != "1")) return std::nullopt;
    Answer a;
    a.id = std::string(id);
    a.right = right == "1";
    if (!number.empty()) {
      const std::string_view digits = number[0] == '-' || number[0] == '+' ? number.substr(1) : number;
      if (!IsDigits(digits)) return std::nullopt;
      a.number = ParseInt<std::int64_t>(number);  // out of range: kept as "not a whole number"
    }
    answers.push_back(std::move(a));
    start = end + 1;
  }
  return answers;
}

JournalContents ReadJournal(std::string_view text, std::string_view source) {
  JournalContents out;
  const std::vector<std::size_t> starts = LineStarts(text);
  ColumnMap map = ColumnMap::Default();
  std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;

  const auto accept = [&](JournalRecord record, std::size_t begin) {
    record.source = std::string(source);
    record.line = LineOf(starts, begin);
    out.records.push_back(std::move(record));
  };

  // The writer never puts a line end inside a field, so every record is one
  // line: each line is read on its own. A quote left open by a torn or
  // garbled line then cannot take the following lines with it, and reading
  // stays linear however many lines are broken.
  while (pos < text.size()) {
    const std::size_t line_end = NextLineStart(text, pos);
    const std::string_view line = text.substr(0, line_end);
    auto csv = ReadCsvRecord(line, pos);
    if (!csv) {  // a blank line
      pos = line_end;
      continue;
    }
    pos = line_end;
    if (auto header = AsHeader(csv->fields)) {
      map = *header;
      out.header_found = true;
      continue;
    }
    if (!csv->fields.empty()) csv->fields[0] = std::string(WithoutBom(csv->fields[0]));
    Parsed parsed = ParseRecord(csv->fields, map);
    if (parsed.record) {
      accept(std::move(*parsed.record), csv->begin);
      continue;
    }
    // Not a record. Look inside the line for a whole record appended behind
    // a torn one (a few tries: a garbled line may look like many times).
    out.skipped.push_back({LineOf(starts, csv->begin), parsed.reason});
    constexpr int kTries = 8;
    int tries = 0;
    for (std::size_t i = csv->begin + 1; i < line_end && tries < kTries; ++i) {
      if (!LooksLikeTimeAt(line, i)) continue;
      ++tries;
      auto inner = ReadCsvRecord(line, i);
      if (!inner) break;
      Parsed salvaged = ParseRecord(inner->fields, map);
      if (salvaged.record && inner->end == line_end) {
        accept(std::move(*salvaged.record), csv->begin);
        break;
      }
    }
  }
  return out;
}

}  // namespace urok::report
