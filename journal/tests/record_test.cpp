// Fields and lines of the journal: what a spreadsheet reads back must be the
// text that was recorded, and never a formula.
#include "journal/record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "journal/tests/csv_read.h"

namespace urok::journal {
namespace {

// Exact output is compared, so the table pins which rule wins when several apply. The apostrophe
// goes inside the quotes, and a comma, quote or semicolon is what causes quoting.
TEST(SafeField, EscapesAsTheFormatSays) {
  struct Case {
    const char* name;
    // A view rather than a C string, so that a case can carry a NUL: the control characters case
    // gives its length, 7, because a plain literal would end at the NUL after the A.
    std::string_view in;
    std::string_view out;
  };
  // Two tests decide the apostrophe. A piece that begins with a tab or carriage return gets one
  // even before a plain name, while other control characters are dropped first and the sign behind
  // them then counts: \x01=1 gives '=1. A leading blank does not count, and only a semicolon
  // starts a new piece, so the minus in B20:-3:0 stays bare.
  const Case kCases[] = {
      {"plain", "Petrenko", "Petrenko"},
      {"empty", "", ""},
      {"inner blanks kept", "  Petrenko  Ivan ", "  Petrenko  Ivan "},
      {"Cyrillic unchanged", "Іваненко Їжак Євген", "Іваненко Їжак Євген"},
      {"comma quoted", "Petrenko, Ivan", "\"Petrenko, Ivan\""},
      {"quote doubled", "Pet\"renko", "\"Pet\"\"renko\""},
      {"quotes only", "\"\"", "\"\"\"\"\"\""},
      {"line ends dropped", "Pet\r\nrenko\n", "Petrenko"},
      {"equals", "=1+1", "'=1+1"},
      {"plus", "+380", "'+380"},
      {"minus", "-5", "'-5"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab first", "\t=1", "'=1"},
      {"tab before a name", "\tPetrenko", "'Petrenko"},
      {"carriage return first", "\rPetrenko", "'Petrenko"},
      {"control hides equals", "\x01=1", "'=1"},
      {"formula with comma", "=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"formula sign inside", "Petrenko-Ivanenko=1", "Petrenko-Ivanenko=1"},
      {"control characters", std::string_view("A\0B\x1F" "C\x7F" "D", 7), "ABCD"},
      {"escape sequence", "\x1b[31mRed", "[31mRed"},
      {"apostrophe kept", "O'Neil", "O'Neil"},
      {"blank then equals", " =1", " =1"},
      // A spreadsheet set to split on semicolons (the Ukrainian regional
      // setting) makes every piece a cell: each piece is guarded, and the
      // field is quoted so that a comma-reading program keeps it whole.
      {"semicolon quoted", "a;b", "\"a;b\""},
      {"formula after a semicolon", "x;=2+3;y", "\"x;'=2+3;y\""},
      {"every piece", "=1;+2;-3;@4", "\"'=1;'+2;'-3;'@4\""},
      {"empty pieces", ";;-1;", "\";;'-1;\""},
      {"control hides a piece's equals", "x;\x01=1", "\"x;'=1\""},
      {"tab starts a piece", "x;\tname", "\"x;'name\""},
      {"answers", "B10:2:1;B20:-3:0", "\"B10:2:1;B20:-3:0\""},
  };
  for (const Case& c : kCases) EXPECT_EQ(SafeField(c.in), c.out) << c.name;
}

// Whatever a field holds, a reader gets back one field: the recorded text
// with control characters dropped and, before a formula start, an apostrophe.
TEST(SafeField, ReadsBackAsOneField) {
  // None of these texts holds a control character, so nothing is dropped and the expected value is
  // the text itself, plus at most an apostrophe.
  const std::string_view texts[] = {"a,b", "\"", "x\"y,z\"", "=\"a,b\"", ",", "\",\"", "Ґ,\"Є\""};
  for (const std::string_view text : texts) {
    // The second field exposes a leak: a bare comma would add a field, and an unclosed quote would
    // swallow the end marker. For example, ="a,b" is written as "'=""a,b""" and must still read as
    // one field.
    const auto rows = testing::ParseCsv(SafeField(text) + ",end\r\n");
    ASSERT_EQ(rows.size(), 1u) << text;
    ASSERT_EQ(rows[0].size(), 2u) << text;
    // Indexing the first character needs a non-empty text, and = is the only formula sign that
    // starts one here.
    std::string want = text[0] == '=' ? "'" : "";
    want += text;
    EXPECT_EQ(rows[0][0], want);
  }
}

TEST(FormatLine, SixteenFieldsInHeaderOrderEndedByCrLf) {
  // Designated initializers must follow the order in which Record declares its members.
  const Record r{.time = "2026-12-16T19:42:35+02:00",
                 .host = "lab-07",
                 .program = "infotest_a",
                 .school_year = "2004-2005",
                 .surname = "Шевченко, Тарас",
                 .status = "completed",
                 .asked = "36",
                 .correct = "24",
                 .percent = "66.67",
                 .mark = "8",
                 .didactics = "",
                 .methodology = "",
                 .technology = "",
                 .answers = "B10:2:1;B20:3:0;B21::0",
                 .ticket = "",
                 .record_id = "0123456789abcdef0123456789abcdef"};
  EXPECT_EQ(FormatLine(r),
            "2026-12-16T19:42:35+02:00,lab-07,infotest_a,2004-2005,\"Шевченко, Тарас\",completed,36,24,66.67,8,,,,"
            "\"B10:2:1;B20:3:0;B21::0\",,0123456789abcdef0123456789abcdef\r\n");
  const auto header = testing::ParseCsv(std::string(kHeader) + "\r\n");
  const auto line = testing::ParseCsv(FormatLine(r));
  // These sizes are asserted, not expected, because the checks below index row 0.
  ASSERT_EQ(header.size(), 1u);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(header[0].size(), 16u);
  EXPECT_EQ(line[0].size(), 16u);
  EXPECT_EQ(header[0], std::vector<std::string>(kColumns.begin(), kColumns.end()));
  // Sixteen empty fields still need their fifteen commas, so an empty record keeps its columns.
  EXPECT_EQ(FormatLine(Record{}), ",,,,,,,,,,,,,,,\r\n");
}

TEST(NewRecordId, ThirtyTwoHexDigitsNeverTheSameTwice) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewRecordId();
    ASSERT_EQ(id.size(), 32u);
    // An empty string would pass this search, which is why the length is asserted first. Capital A
    // to F fail.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

TEST(LocalTimestamp, LocalTimeWithItsOffset) {
  const char* old = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer getenv returned; afterwards
  // old only tells whether TZ was set.
  const std::string saved = old ? old : "";
  struct Case {
    const char* tz;
    const char* want;
  };
  // 2026-12-16 17:42:35 UTC
  const std::time_t when = 1797442955;
  // POSIX TZ strings count hours west of UTC, so the sign is the reverse of the printed one: EET-2
  // gives +02:00. NST3:30 catches rounding down of a negative offset, which would turn -03:30 into
  // -04:30.
  const Case kCases[] = {
      {"UTC0", "2026-12-16T17:42:35+00:00"},
      {"EET-2", "2026-12-16T19:42:35+02:00"},
      {"EST5", "2026-12-16T12:42:35-05:00"},
      {"IST-5:30", "2026-12-16T23:12:35+05:30"},
      {"NST3:30", "2026-12-16T14:12:35-03:30"},
  };
  for (const Case& c : kCases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // EXPECT lets the loop go on after a mismatch, so TZ is still restored below.
    EXPECT_EQ(LocalTimestamp(when), c.want) << c.tz;
  }
  // An unset TZ differs from an empty one, so it is removed again rather than set to "".
  if (old) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace urok::journal
