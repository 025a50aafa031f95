#include "report/journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "report/csv.h"
#include "report/text.h"

namespace urok::report {
namespace {

constexpr int kColumnCount = static_cast<int>(kJournalColumns.size());
enum Column {
  kTime, kHost, kProgram, kSchoolYear, kSurname, kStatus, kAsked, kCorrect,
  kPercent, kMark, kDidactics, kMethodology, kTechnology, kAnswers, kTicket, kRecordId,
};

std::string_view WithoutBom(std::string_view s) {
  if (s.starts_with(kUtf8Bom)) s.remove_prefix(kUtf8Bom.size());
  return s;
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

// Text as the writer wrote it, with the safety apostrophe of each piece taken
// off again and bytes that are not UTF-8 replaced.
void TextField(std::string_view s, std::string& out) {
  // Printable ASCII without an apostrophe is kept as it is, without a copy.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\''; });
  if (plain) out.assign(s);
  else out = s.find('\'') == std::string_view::npos ? ValidUtf8(s) : ValidUtf8(WithoutFormulaGuards(s));
}

bool IsProgramName(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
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
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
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
  const auto local = std::chrono::sys_days{date} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                     std::chrono::seconds{second};
  return (local - std::chrono::minutes{offset_minutes}).time_since_epoch().count();
}

bool ParseAnswersInto(std::string_view field, std::vector<Answer>& answers) {
  std::size_t count = 0;
  const auto done = [&](bool ok) {
    answers.resize(ok ? count : 0);
    return ok;
  };
  if (field.empty()) return done(true);
  std::size_t start = 0;
  while (start <= field.size()) {
    std::size_t end = field.find(';', start);
    if (end == std::string_view::npos) end = field.size();
    const std::string_view item = field.substr(start, end - start);
    const std::size_t c1 = item.find(':');
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : item.find(':', c1 + 1);
    if (c2 == std::string_view::npos || item.find(':', c2 + 1) != std::string_view::npos) return done(false);
    const std::string_view id = item.substr(0, c1);
    const std::string_view number = item.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view right = item.substr(c2 + 1);
    const bool id_ok = !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!id_ok || (right != "0" && right != "1")) return done(false);
    // The answers' storage is reused from record to record: no allocation
    // for the short ids once the vector has grown.
    if (count == answers.size()) answers.emplace_back();
    Answer& a = answers[count++];
    a.id.assign(id);
    a.right = right == "1";
    a.number.reset();
    if (!number.empty()) {
      const std::string_view digits = number[0] == '-' || number[0] == '+' ? number.substr(1) : number;
      if (!IsDigits(digits)) return done(false);
      a.number = ParseInt<std::int64_t>(number);  // out of range: kept as "not a whole number"
    }
    start = end + 1;
  }
  return done(true);
}

std::optional<std::vector<Answer>> ParseAnswers(std::string_view field) {
  std::vector<Answer> answers;
  if (!ParseAnswersInto(field, answers)) return std::nullopt;
  return answers;
}

bool IsRecordId(std::string_view s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

JournalReader::JournalReader(std::string_view source) : source_(source) {
  for (std::size_t i = 0; i < map_.index.size(); ++i) map_.index[i] = static_cast<int>(i);
  map_.width = kRequiredColumns;
}

// A header line names every column up to `ticket` (newer columns may follow).
// Journals joined end to end carry a header (and a BOM) in the middle; such a
// line starts a new column layout. A header cut short (a journal copied in
// part, then appended to) is no layout: the records behind it keep the known
// column order.
std::optional<JournalReader::ColumnMap> JournalReader::AsHeader() const {
  ColumnMap map;
  map.index.fill(-1);
  map.width = fields_.size();
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    const std::string_view name = WithoutBom(fields_[f]);
    // Columns are named in lower case, digits and underscores: anything else
    // is a record glued behind a header cut short, and the line is torn.
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos) {
      return std::nullopt;
    }
    for (std::size_t c = 0; c < kJournalColumns.size(); ++c) {
      if (kJournalColumns[c] == name && map.index[c] < 0) map.index[c] = static_cast<int>(f);
    }
  }
  for (std::size_t c = 0; c < kRequiredColumns; ++c) {
    if (map.index[c] < 0) return std::nullopt;
  }
  // A journal begun by an older writer and continued by a newer one has the
  // record id right behind the columns its header names.
  if (map.index[kRecordId] < 0) map.index[kRecordId] = static_cast<int>(fields_.size());
  return map;
}

// Splits the record that starts at `from` into fields_. Without quotes the
// fields are the text between commas up to the line end, as the CSV reader
// would give them; a line with quotes goes through the CSV reader.
bool JournalReader::Split(std::string_view line, std::size_t from) {
  fields_.clear();
  from_csv_ = false;
  // A line holds line-end bytes only at its end.
  const std::string_view rest = line.substr(from);
  std::size_t end = rest.size();
  while (end > 0 && (rest[end - 1] == '\r' || rest[end - 1] == '\n')) --end;
  if (end == 0) return false;  // a blank line
  if (SplitPlain(rest.substr(0, end))) return true;
  fields_.clear();
  from_csv_ = true;
  auto csv = ReadCsvRecord(line, from);
  if (!csv) return false;
  owned_ = std::move(csv->fields);
  for (const std::string& f : owned_) fields_.emplace_back(f);
  return true;
}

// The fields of a line as the writer makes them: text between commas, or a
// field in quotes with no quote inside. Anything else (a doubled quote, a
// quote inside a field, one left open) is left to the CSV reader: false.
bool JournalReader::SplitPlain(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (true) {
    if (pos < n && text[pos] == '"') {
      const std::size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos || (close + 1 < n && text[close + 1] != ',')) return false;
      fields_.push_back(text.substr(pos + 1, close - pos - 1));
      if (close + 1 == n) return true;
      pos = close + 2;
      continue;
    }
    const std::size_t comma = text.find(',', pos);
    const std::size_t stop = comma == std::string_view::npos ? n : comma;
    const std::string_view field = text.substr(pos, stop - pos);
    if (field.find('"') != std::string_view::npos) return false;
    fields_.push_back(field);
    if (comma == std::string_view::npos) return true;
    pos = comma + 1;
  }
}

// Reads fields_ into record_ by the current column map; false with the reason
// when they make no whole, sensible record.
bool JournalReader::Parse(std::string& reason) {
  const auto fail = [&](std::string why) {
    reason = std::move(why);
    return false;
  };
  const ColumnMap& map = map_;
  if (fields_.size() < map.width) {
    return fail("too few fields (" + std::to_string(fields_.size()) + " of " + std::to_string(map.width) + ")");
  }
  const auto field = [&](Column c) -> std::string_view {
    const int i = map.index[c];
    return i < 0 || static_cast<std::size_t>(i) >= fields_.size() ? std::string_view()
                                                                  : fields_[static_cast<std::size_t>(i)];
  };
  // The writer drops line ends from every field, so a record never spans
  // lines; one that does is a quote left open by a torn or garbled line.
  if (from_csv_) {
    for (const std::string_view f : fields_) {
      if (f.find('\r') != std::string_view::npos || f.find('\n') != std::string_view::npos) {
        return fail("a quote left open");
      }
    }
  }
  JournalRecord& r = record_;
  r.time.assign(field(kTime));
  const auto seconds = ParseJournalTime(r.time);
  if (!seconds) return fail("no valid time");
  r.utc_seconds = *seconds;
  r.date.assign(r.time, 0, 10);

  r.program.assign(field(kProgram));
  if (!IsProgramName(r.program)) return fail("no valid program name");
  if (field(kStatus) == "completed") r.status = Status::kCompleted;
  else if (field(kStatus) == "interrupted") r.status = Status::kInterrupted;
  else return fail("unknown status");
  TextField(field(kHost), r.host);
  TextField(field(kSchoolYear), r.school_year);
  TextField(field(kSurname), r.surname);
  const std::string_view id = field(kRecordId);
  if (IsRecordId(id)) r.record_id.assign(id);
  else r.record_id.clear();
  r.asked.reset();
  r.correct.reset();
  r.percent.reset();
  r.mark.reset();
  r.notions = {};
  r.ticket.reset();

  if (r.program == "ticketdraw") {
    r.answers.clear();
    r.ticket = ParseInt<int>(field(kTicket));
    if (!r.ticket || *r.ticket < 0 || *r.ticket > 999) return fail("no valid ticket number");
    return true;
  }

  // A test run: counts, scores and the answers, which must agree with each
  // other, so that a record cut short or garbled is never read as a result.
  r.asked = ParseInt<int>(field(kAsked));
  r.correct = ParseInt<int>(field(kCorrect));
  if (!r.asked || *r.asked < 0 || *r.asked > 10000) return fail("no valid question count");
  if (!r.correct || *r.correct < 0 || *r.correct > *r.asked) return fail("no valid correct count");
  if (!field(kPercent).empty()) {
    r.percent = ParseNumber(field(kPercent));
    if (!r.percent || *r.percent < 0 || *r.percent > 100) return fail("no valid percent");
  }
  if (!field(kMark).empty()) {
    r.mark = ParseInt<int>(field(kMark));
    if (!r.mark || *r.mark < 0 || *r.mark > 12) return fail("no valid mark");
  }
  constexpr Column kNotionColumns[] = {kDidactics, kMethodology, kTechnology};
  for (std::size_t n = 0; n < 3; ++n) {
    const std::string_view s = field(kNotionColumns[n]);
    if (s.empty()) continue;
    r.notions[n] = ParseNumber(s);
    if (!r.notions[n] || *r.notions[n] < 0 || *r.notions[n] > 100) return fail("no valid notion percent");
  }
  if (!ParseAnswersInto(field(kAnswers), r.answers)) return fail("malformed answers");
  const auto count = static_cast<int>(r.answers.size());
  // An interrupted run may stop on a question that was shown but not answered.
  const bool count_fits = r.status == Status::kCompleted ? count == *r.asked
                                                        : count == *r.asked || count + 1 == *r.asked;
  if (!count_fits) return fail("answers do not match the question count");
  const auto right = std::count_if(r.answers.begin(), r.answers.end(), [](const Answer& a) { return a.right; });
  if (right != *r.correct) return fail("answers do not match the correct count");
  return true;
}

void JournalReader::Skip(int number, std::string reason) {
  ++skipped_count_;
  last_skipped_ = {number, std::move(reason)};
  if (skipped_.size() < kSkippedKept) skipped_.push_back(last_skipped_);
}

void JournalReader::TooLong(int number) {
  first_line_ = false;
  Skip(number, "a line longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB");
}

JournalRecord* JournalReader::Line(std::string_view line, int number) {
  if (first_line_) {
    first_line_ = false;
    if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  }
  // The writer never puts a line end inside a field, so every record is one
  // line: each line is read on its own. A quote left open by a torn or
  // garbled line then cannot take the following lines with it.
  if (!Split(line, 0)) return nullptr;  // a blank line
  if (auto header = AsHeader()) {
    map_ = *header;
    header_found_ = true;
    return nullptr;
  }
  if (!fields_.empty()) fields_[0] = WithoutBom(fields_[0]);
  std::string reason;
  const auto accept = [&]() {
    record_.source = source_;
    record_.line = number;
    return &record_;
  };
  if (Parse(reason)) return accept();
  if (!fields_.empty() && fields_[0] == "time") reason = "a header line cut short";
  // Not a record. Look inside the line for a whole record appended behind
  // a torn one (a few tries: a garbled line may look like many times).
  Skip(number, std::move(reason));
  constexpr int kTries = 8;
  int tries = 0;
  for (std::size_t i = 1; i < line.size() && tries < kTries; ++i) {
    if (!LooksLikeTimeAt(line, i)) continue;
    ++tries;
    if (!Split(line, i)) break;
    std::string ignored;
    if (Parse(ignored)) return accept();
  }
  return nullptr;
}

JournalContents ReadJournal(std::string_view text, std::string_view source) {
  JournalContents out;
  JournalReader reader(source);
  std::size_t skipped = 0;
  ForEachLine(text, [&](std::string_view line, int number) {
    if (const JournalRecord* r = reader.Line(line, number)) out.records.push_back(*r);
    // Every skipped line is listed here, not only the first few.
    if (reader.skipped_count() != skipped) {
      skipped = reader.skipped_count();
      out.skipped.push_back(reader.last_skipped());
    }
  });
  out.header_found = reader.header_found();
  return out;
}

}  // namespace urok::report
