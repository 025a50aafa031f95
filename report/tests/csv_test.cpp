// The CSV reader against the corner cases of RFC 4180 and of files written by
// other tools, and the field writer's safety rules.
#include "report/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace urok::report {
namespace {

using Fields = std::vector<std::string>;

// Every record of a text, read one after another.
std::vector<Fields> ReadAll(std::string_view text) {
  std::vector<Fields> out;
  // The mark is stepped over here, by the caller, and only at the start of the text; ReadCsvRecord
  // is simply given the offset behind it.
  std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  while (auto r = ReadCsvRecord(text, pos)) {
    out.push_back(r->fields);
    // EXPECT_GT only records the failure, so the break below is what keeps a reader that stands
    // still from looping forever.
    EXPECT_GT(r->end, pos) << "no progress";
    if (r->end <= pos) break;
    pos = r->end;
  }
  return out;
}

// The name becomes part of the GoogleTest test name, so it must be unique in the suite and hold
// only letters, digits and underscores. The text is a std::string so that it can carry a NUL byte.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<Fields> records;
};

class CsvReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(CsvReadTest, Records) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadAll(c.text), c.records);
}

// Some cases mark boundaries: a blank line yields no record, but ",," yields three empty fields; a
// quote opens a quoted field only at the field's start, so ab"c keeps it; an unclosed quote takes
// in everything to the end, line ends included. The NUL case passes its length, 6, because
// building the string from the bare literal would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvReadTest,
    testing::Values(
        ReadCase{"plain", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        ReadCase{"lf_only", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        ReadCase{"lone_cr", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        ReadCase{"no_final_line_end", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        ReadCase{"empty_fields", ",,\r\n", {{"", "", ""}}},
        ReadCase{"quoted_comma", "\"a,b\",c\r\n", {{"a,b", "c"}}},
        ReadCase{"doubled_quote", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
        ReadCase{"only_quotes", "\"\"\"\"\r\n", {{"\""}}},
        ReadCase{"empty_quoted", "\"\",b\r\n", {{"", "b"}}},
        ReadCase{"crlf_inside_quotes", "\"line1\r\nline2\",x\r\nnext\r\n", {{"line1\r\nline2", "x"}, {"next"}}},
        ReadCase{"lf_inside_quotes", "\"a\nb\"\n", {{"a\nb"}}},
        ReadCase{"blanks_kept", " a , b \r\n", {{" a ", " b "}}},
        ReadCase{"tab_kept", "\ta\t,b\r\n", {{"\ta\t", "b"}}},
        ReadCase{"blank_lines_skipped", "\r\n\r\na\r\n\n\nb\r\n", {{"a"}, {"b"}}},
        ReadCase{"bom_skipped", "\xEF\xBB\xBFtime,host\r\n", {{"time", "host"}}},
        ReadCase{"utf8_kept", "Шевченко,Ї\r\n", {{"Шевченко", "Ї"}}},
        ReadCase{"quote_inside_unquoted", "ab\"c,d\r\n", {{"ab\"c", "d"}}},
        ReadCase{"open_quote_to_end", "x,\"abc\r\ndef", {{"x", "abc\r\ndef"}}},
        ReadCase{"nul_byte", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}},
        ReadCase{"empty_text", "", {}}),
    [](const testing::TestParamInfo<ReadCase>& param_info) { return std::string(param_info.param.name); });

// Follows the offsets that let a caller go on from record to record: each end is the next start.
// The text is 6 + 6 + 4 = 16 bytes long.
TEST(CsvRecord, OffsetsAndTermination) {
  const std::string text = "ab,c\r\n\"x\ny\"\nlast";
  auto first = ReadCsvRecord(text, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->begin, 0u);
  EXPECT_EQ(first->end, 6u);  // past the CRLF
  EXPECT_TRUE(first->terminated);
  auto second = ReadCsvRecord(text, first->end);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->end, 12u);  // a line end inside quotes does not end it
  EXPECT_TRUE(second->terminated);
  auto third = ReadCsvRecord(text, second->end);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->fields, Fields{"last"});
  EXPECT_FALSE(third->terminated);  // the text ended without a line end
  EXPECT_EQ(third->end, text.size());
  // Reading at the very end gives no record rather than an empty one, and this is what ends the
  // loop in ReadAll.
  EXPECT_FALSE(ReadCsvRecord(text, third->end));
}

// The result is the offset behind the first line end at or after the start, with CRLF taken as
// one: in "ab\r\ncd" that is 4. Without a line end it is the length of the text.
TEST(CsvRecord, NextLineStart) {
  EXPECT_EQ(NextLineStart("ab\r\ncd", 0), 4u);
  EXPECT_EQ(NextLineStart("ab\ncd", 1), 3u);
  EXPECT_EQ(NextLineStart("ab\rcd", 0), 3u);
  EXPECT_EQ(NextLineStart("abcd", 0), 4u);
}

// The written form is the whole field as it stands in the file, including its outer quotes.
struct FieldCase {
  std::string value;
  std::string written;
};

class CsvFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, Written) { EXPECT_EQ(CsvField(GetParam().value), GetParam().written); }

// Guarding comes before quoting, so the apostrophe stands inside the quotes. It also applies to
// plain values such as -5 and +380, but not to a sign further in, as in a=b. Empty pieces get
// none, as between the semicolons of "a;@x;;+". In "a;\rb" the carriage return is dropped, yet its
// piece is still guarded although b starts no formula.
INSTANTIATE_TEST_SUITE_P(
    Safety, CsvFieldTest,
    testing::Values(FieldCase{"Шевченко", "Шевченко"}, FieldCase{"", ""},
                    FieldCase{"a,b", "\"a,b\""}, FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                    FieldCase{"=1+2", "'=1+2"}, FieldCase{"+380", "'+380"}, FieldCase{"-5", "'-5"},
                    FieldCase{"@SUM(A1)", "'@SUM(A1)"}, FieldCase{"=A1,B1", "\"'=A1,B1\""},
                    FieldCase{"\t=x", "'=x"},  // the tab is dropped, then the formula start guarded
                    FieldCase{"a\r\nb", "ab"}, FieldCase{"x\x7Fy\x01", "xy"}, FieldCase{"a=b", "a=b"},
                    // A spreadsheet may split at ';': each piece is guarded on
                    // its own and the field is quoted.
                    FieldCase{"x;=2+3;y", "\"x;'=2+3;y\""}, FieldCase{";-1", "\";'-1\""},
                    FieldCase{"=a;b", "\"'=a;b\""}, FieldCase{"a;b", "\"a;b\""},
                    FieldCase{"a;\t+1", "\"a;'+1\""}, FieldCase{"a;\rb", "\"a;'b\""},
                    FieldCase{"a;@x;;+", "\"a;'@x;;'+\""},
                    // An apostrophe typed in front of a formula sign is kept
                    // by one more, which the reader takes off again.
                    FieldCase{"'=x", "''=x"}, FieldCase{"a;''b", "\"a;'''b\""},
                    FieldCase{"O'Neil", "O'Neil"}, FieldCase{"'x", "'x"}));

// The reverse direction of FieldCase, but on field values already parsed, so without outer quotes.
struct GuardCase {
  std::string written;
  std::string read;
};

class FormulaGuardTest : public testing::TestWithParam<GuardCase> {};

TEST_P(FormulaGuardTest, TakenOffEachPiece) {
  EXPECT_EQ(WithoutFormulaGuards(GetParam().written), GetParam().read);
}

// Only one apostrophe is taken off per piece, and only where it is a guard: "''=x" keeps its
// second one, and "'x" and a lone "'" stay whole because no formula sign follows.
INSTANTIATE_TEST_SUITE_P(
    Pieces, FormulaGuardTest,
    testing::Values(GuardCase{"x;'=2+3;y", "x;=2+3;y"}, GuardCase{";'-1", ";-1"}, GuardCase{"'=a;b", "=a;b"},
                    GuardCase{"''=x", "'=x"}, GuardCase{"'x;'y", "'x;'y"}, GuardCase{"O'Neil", "O'Neil"},
                    GuardCase{"'", "'"}, GuardCase{";;", ";;"}, GuardCase{"'@a;'+b;'-c", "@a;+b;-c"}));

// Commas and quotes survive writing and reading unchanged, but the formula guard does not vanish:
// ReadCsvRecord undoes the quoting only. Removing the apostrophe is a separate step,
// WithoutFormulaGuards, so the second field comes back with it.
TEST(CsvLine, RoundTripsThroughTheReader) {
  const Fields fields = {"Мельник \"Мала\", Ганна", "=HYPERLINK(\"x\")", "", "plain"};
  const std::string line = CsvLine(fields);
  EXPECT_TRUE(line.ends_with("\r\n"));
  auto back = ReadCsvRecord(line, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fields, (Fields{"Мельник \"Мала\", Ганна", "'=HYPERLINK(\"x\")", "", "plain"}));
}

}  // namespace
}  // namespace urok::report
