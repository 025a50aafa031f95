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

#include "journal/record.h"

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
  std::string record_id;      // 32 lowercase hex digits, empty in older journals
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
// A header names at least every column up to `ticket`; `record_id` came later.
inline constexpr auto kJournalColumns = journal::kColumns;
inline constexpr std::size_t kRequiredColumns = 15;  // time ... ticket

// The longest line read; a longer one is skipped as unreadable without being
// held in memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// Reads a journal line by line. Each line is handed in on its own, so memory
// stays bounded by the longest line whatever the size of the journal.
class JournalReader {
 public:
  explicit JournalReader(std::string_view source);

  // Reads one line: `line` holds its text and its line end (none for the last
  // line of a file), `number` its line number from 1. Returns the record read,
  // valid until the next call, or nullptr for a header, a blank line or a line
  // that is skipped.
  JournalRecord* Line(std::string_view line, int number);
  // A line longer than kMaxLineBytes, skipped unseen.
  void TooLong(int number);

  std::size_t skipped_count() const { return skipped_count_; }
  // The first few skipped lines, for the message.
  const std::vector<SkippedLine>& skipped() const { return skipped_; }
  const SkippedLine& last_skipped() const { return last_skipped_; }
  bool header_found() const { return header_found_; }

  static constexpr std::size_t kSkippedKept = 6;

 private:
  struct ColumnMap {
    std::array<int, kJournalColumns.size()> index{};
    std::size_t width = kRequiredColumns;  // fields a record must have
  };
  std::optional<ColumnMap> AsHeader() const;
  bool Split(std::string_view line, std::size_t from);
  bool SplitPlain(std::string_view text);
  bool Parse(std::string& reason);
  void Skip(int number, std::string reason);

  std::string source_;
  ColumnMap map_;
  bool header_found_ = false;
  std::size_t skipped_count_ = 0;
  std::vector<SkippedLine> skipped_;
  SkippedLine last_skipped_;
  std::vector<std::string_view> fields_;   // the current line's fields
  std::vector<std::string> owned_;         // their text when the line needed unquoting
  bool from_csv_ = false;                  // fields_ came through the CSV reader
  JournalRecord record_;
  bool first_line_ = true;
};

// Reads a whole journal held in memory. `source` names it in the records.
JournalContents ReadJournal(std::string_view text, std::string_view source);

// Calls `line(text, number)` for each line of `text` (its line end included;
// LF, CRLF or a lone CR), as JournalReader wants them.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  std::size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (end < text.size() && text[end] == '\r') {
      ++end;
      if (end < text.size() && text[end] == '\n') ++end;
    } else if (end < text.size()) {
      ++end;
    }
    line(text.substr(pos, end - pos), ++number);
    pos = end;
  }
}

// A record id as the writer makes it: 32 lowercase hex digits.
bool IsRecordId(std::string_view s);

// Parses the answers field (B10:2:1;B20:3:0;B21::0). Returns nothing when any
// item is malformed.
std::optional<std::vector<Answer>> ParseAnswers(std::string_view field);
// The same into `out`, reusing its storage; false when malformed.
bool ParseAnswersInto(std::string_view field, std::vector<Answer>& out);

// Parses a time as the journal writes it (2026-12-16T19:42:35+02:00, or with Z
// for UTC) into seconds since 1970 UTC.
std::optional<std::int64_t> ParseJournalTime(std::string_view text);

}  // namespace urok::report
