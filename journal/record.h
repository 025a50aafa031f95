// One line of the results journal: the sixteen columns a teacher reads in a
// spreadsheet, as UTF-8 text, and how a line is written so that any
// spreadsheet program reads it back as the same text and never as a formula.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace urok::journal {

// The columns, in file order. Empty fields stay empty in the file.
struct Record {
  std::string time;         // local time with offset: 2026-12-16T19:42:35+02:00
  std::string host;         // the machine's name
  std::string program;      // infotest_a ... pedtest, ticketdraw
  std::string school_year;  // as on the title page
  std::string surname;      // as typed, UTF-8
  std::string status;       // completed or interrupted
  std::string asked;
  std::string correct;
  std::string percent;      // as on the result screen: 66.67
  std::string mark;         // 0..12, 0 for the lowest band
  std::string didactics;    // pedtest: the notion percentages
  std::string methodology;
  std::string technology;
  std::string answers;      // B10:2:1;B20:3:0;B21::0
  std::string ticket;       // ticketdraw: the ticket drawn
  // 32 hex digits, unique to this record: a record that reaches the journal
  // twice (a spool moved again after a failure) is read once.
  std::string record_id;
};

inline constexpr std::string_view kStatusCompleted = "completed";
inline constexpr std::string_view kStatusInterrupted = "interrupted";

// The columns' names, in file order. Readers know a journal by these.
inline constexpr std::array<std::string_view, 16> kColumns = {
    "time",      "host",        "program",    "school_year", "surname", "status", "asked",  "correct",
    "percent",   "mark",        "didactics",  "methodology", "technology", "answers", "ticket", "record_id",
};

// The first line of a journal, without its line end: the columns' names.
inline constexpr std::string_view kHeader =
    "time,host,program,school_year,surname,status,asked,correct,percent,mark,"
    "didactics,methodology,technology,answers,ticket,record_id";
// Written once, in front of the header, when the file is created: it tells
// spreadsheet programs that the file is UTF-8.
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
inline constexpr std::string_view kLineEnd = "\r\n";

// One field as the file holds it: control characters dropped, an apostrophe
// in front of each `;`-separated piece that a spreadsheet would take for a
// formula (a spreadsheet set to split on `;` makes each piece a cell of its
// own) or that starts with an apostrophe before such a sign or another
// apostrophe (so that taking one apostrophe off gives back the text), quotes
// around a field with a comma, a semicolon, a quote or a line end, inner
// quotes doubled.
std::string SafeField(std::string_view text);

// The whole line of a record, fields in column order, ended by CRLF.
std::string FormatLine(const Record& record);

// `when` as local time with its offset, to the second.
std::string LocalTimestamp(std::time_t when);

// The machine's name, or empty when it has none.
std::string HostName();

// A new record id: 32 lowercase hex digits from the kernel's random source.
std::string NewRecordId();

}  // namespace urok::journal
