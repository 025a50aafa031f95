// The results journal as the test programs write it: one CSV record per test
// run or drawn ticket, columns found by the names of the header line.
//
// Reading never fails on content. A line that does not make a whole, sensible
// record (a line torn by a power cut, garbage, a record cut short) is skipped
// and counted; columns a newer version added are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urok::report {

enum class Status { kCompleted, kInterrupted };

// One question asked: its record id (B10, B16-d, B11-2002, P05), the whole
// number the pupil typed (none when the word was not a whole number) and
// whether it was the right option.
struct Answer {
  std::string id;
  std::optional<std::int64_t> number;
  bool right = false;
};

// One record of the journal. Text fields are valid UTF-8; the apostrophe the
// writer puts in front of a formula-like field is taken off again.
struct JournalRecord {
  std::string time;           // as written: 2026-12-16T19:42:35+02:00
  std::int64_t utc_seconds = 0;  // the same instant, seconds since 1970 UTC
  std::string date;           // the local date part: 2026-12-16
  std::string host;
  std::string program;
  std::string school_year;
  std::string surname;
  Status status = Status::kCompleted;
  std::optional<int> asked;
  std::optional<int> correct;
  std::optional<double> percent;
  std::optional<int> mark;
  std::array<std::optional<double>, 3> notions{};  // didactics, methodology, technology
  std::vector<Answer> answers;
  std::optional<int> ticket;
  std::string source;         // the journal's name, for messages
  int line = 0;               // line number in that journal (1 = header)
  std::size_t order = 0;      // position among all records read, for ties
};

// Why lines were skipped, for the message on standard error.
struct SkippedLine {
  int line = 0;
  std::string reason;
};

struct JournalContents {
  std::vector<JournalRecord> records;
  std::vector<SkippedLine> skipped;  // one entry per line that was not read
  bool header_found = false;
};

// The columns of the journal's header, in the order the writer writes them.
inline constexpr std::array<std::string_view, 15> kJournalColumns = {
    "time",    "host",    "program",  "school_year", "surname",
    "status",  "asked",   "correct",  "percent",     "mark",
    "didactics", "methodology", "technology", "answers", "ticket",
};

// Reads a whole journal held in memory. `source` names it in the records.
JournalContents ReadJournal(std::string_view text, std::string_view source);

// Parses the answers field (B10:2:1;B20:3:0;B21::0). Returns nothing when any
// item is malformed.
std::optional<std::vector<Answer>> ParseAnswers(std::string_view field);

// Parses a time as the journal writes it (2026-12-16T19:42:35+02:00, or with Z
// for UTC) into seconds since 1970 UTC.
std::optional<std::int64_t> ParseJournalTime(std::string_view text);

}  // namespace urok::report
