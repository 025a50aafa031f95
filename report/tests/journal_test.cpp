// Reading journals: good ones completely, bad ones without crashing, every line
// that cannot be read skipped and counted.
#include "report/journal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report/tests/journal_fixture.h"

namespace urok::report {
namespace {

using namespace testing_journal;

// Reduces the skip list to its line numbers, in the order the reader reported them, so one
// comparison checks which lines were dropped, how many and in what order.
std::vector<int> SkippedLines(const JournalContents& c) {
  std::vector<int> lines;
  for (const auto& s : c.skipped) lines.push_back(s.line);
  return lines;
}

// The surname serves as the label of a record: each test gives its records different ones, and the
// list then shows which were kept and in what order.
std::vector<std::string> Surnames(const JournalContents& c) {
  std::vector<std::string> names;
  for (const auto& r : c.records) names.push_back(r.surname);
  return names;
}

TEST(Journal, ReadsTheClassJournalWhole) {
  const JournalContents c = ReadJournal(Fixture("class.csv"), "class.csv");
  EXPECT_TRUE(c.header_found);
  EXPECT_TRUE(c.skipped.empty());
  ASSERT_EQ(c.records.size(), 17u);
  const JournalRecord& first = c.records[0];
  EXPECT_EQ(first.program, "infotest_a");
  EXPECT_EQ(first.surname, "Шевченко Тарас");
  EXPECT_EQ(first.host, "lab-01");
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.answers.size(), 36u);
  EXPECT_EQ(first.answers[0].id, "B01");
  EXPECT_EQ(first.answers[0].number, 1);
  const auto names = Surnames(c);
  // Quotes, comma and the writer's formula guard undone.
  EXPECT_NE(std::find(names.begin(), names.end(), "Мельник \"Мала\", Ганна"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "=HYPERLINK(\"x\")"), names.end());
  const JournalRecord& ped = c.records[13];
  EXPECT_EQ(ped.program, "pedtest");
  // An empty mark cell reads as no mark, not as 0.
  EXPECT_FALSE(ped.mark);
  // The notions keep the order didactics, methodology, technology, so index 2 is technology. A
  // share of 0 is a value and differs from an absent one; the ASSERT must come first because the
  // next line dereferences it.
  ASSERT_TRUE(ped.notions[2]);
  EXPECT_DOUBLE_EQ(*ped.notions[2], 0.0);
  EXPECT_EQ(c.records.back().ticket, 20);
}

TEST(Journal, DamagedJournalKeepsEveryWholeRecord) {
  const JournalContents c = ReadJournal(Fixture("damaged.csv"), "damaged.csv");
  // 3: garbage; 6: NUL bytes; 7: torn, with a whole record behind it; 8: a
  // quote left open; 11: torn last line. Line 4 is blank and not counted.
  EXPECT_EQ(SkippedLines(c), (std::vector<int>{3, 6, 7, 8, 11}));
  EXPECT_EQ(Surnames(c), (std::vector<std::string>{"Шевченко Тарас", "Коваленко Олена",
                                                   "Мельник \"Мала\", Ганна", "Бондар Іван",
                                                   "=HYPERLINK(\"x\")"}));
  EXPECT_EQ(c.records[2].line, 7);
}

// The same journal with each kind of line end and with or without a BOM.
TEST(Journal, LineEndsAndBomDoNotMatter) {
  // Journal() writes a BOM and CRLF line ends; the other three variants are cut from this one
  // text, so nothing but the BOM and the line ends differs.
  const std::string crlf = Journal({Attempt{.surname = "Іваненко"}, Attempt{.surname = "Петренко"}});
  std::string lf = crlf;
  // Each pass erases only the \r of the pair found and leaves the \n, so the search ends once no
  // \r\n is left.
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  // The BOM is three bytes in UTF-8, hence substr(3).
  for (const std::string& text : {crlf, crlf.substr(3), lf, lf.substr(3)}) {
    const JournalContents c = ReadJournal(text, "j");
    EXPECT_TRUE(c.header_found);
    EXPECT_TRUE(c.skipped.empty());
    EXPECT_EQ(Surnames(c), (std::vector<std::string>{"Іваненко", "Петренко"}));
  }
}

// Having no records is not damage: neither an empty file nor a lone header may add to the skipped
// lines.
TEST(Journal, EmptyAndHeaderOnly) {
  for (const char* name : {"empty.csv", "header-only.csv"}) {
    const JournalContents c = ReadJournal(Fixture(name), name);
    EXPECT_TRUE(c.records.empty()) << name;
    EXPECT_TRUE(c.skipped.empty()) << name;
  }
  EXPECT_TRUE(ReadJournal(std::string(kUtf8Bom), "bom").records.empty());
}

TEST(Journal, ColumnsFoundByNameWhateverTheirOrderAndExtras) {
  // The columns seat and newer are unknown to the reader and must be passed over. There is no
  // record_id column here, and the line is still read.
  const std::string text =
      "seat,status,program,newer,time,surname,asked,correct,answers,mark,percent,"
      "host,school_year,didactics,methodology,technology,ticket\r\n"
      "7,completed,infotest_b,x,2026-12-16T10:00:00+02:00,Ярош,2,1,B01:2:1;B02:1:0,1,50.00,lab-01,,,,,\r\n";
  const JournalContents c = ReadJournal(text, "j");
  ASSERT_EQ(c.records.size(), 1u);
  EXPECT_EQ(c.records[0].program, "infotest_b");
  EXPECT_EQ(c.records[0].surname, "Ярош");
  // Mark and percent stand in swapped order here, so reading them by position would take 50.00 for
  // the mark instead of 1.
  EXPECT_EQ(c.records[0].mark, 1);
  EXPECT_TRUE(c.skipped.empty());
}

TEST(Journal, WithoutHeaderTheWritersOrderIsAssumed) {
  // Line() gives just the record, with neither BOM nor header, so the text starts straight with
  // data.
  const std::string text = Line(Attempt{.surname = "Ярош"});
  const JournalContents c = ReadJournal(text, "j");
  EXPECT_FALSE(c.header_found);
  EXPECT_EQ(Surnames(c), std::vector<std::string>{"Ярош"});
}

TEST(Journal, JournalsJoinedEndToEnd) {
  // cat a.csv b.csv: the second BOM and header stand in the middle, and the
  // second journal may come from a version with another column order.
  const std::string second = std::string(kUtf8Bom) +
                             "program,time,status,surname,asked,correct,answers,"
                             "host,school_year,percent,mark,didactics,methodology,technology,ticket\r\n"
                             "infotest_c,2026-12-16T11:00:00+02:00,completed,Ярош,1,1,B05:3:1,lab-02,,,,,,,\r\n";
  const JournalContents c = ReadJournal(Journal({Attempt{.surname = "Іваненко"}}) + second, "j");
  EXPECT_TRUE(c.skipped.empty());
  EXPECT_EQ(Surnames(c), (std::vector<std::string>{"Іваненко", "Ярош"}));
  // The second header has to replace the first column map: in the writer's order the first column
  // is the time, and infotest_c would be taken for one.
  EXPECT_EQ(c.records[1].program, "infotest_c");
}

TEST(Journal, InterruptedRunMayEndOnAnUnansweredQuestion) {
  const JournalContents c = ReadJournal(
      Journal({Attempt{.status = "interrupted", .answers = "B01:1:1;B02:2:0", .asked = 3},
               Attempt{.status = "interrupted", .answers = "", .asked = 0, .mark = -1},
               Attempt{.status = "completed", .answers = "B01:1:1;B02:2:0", .asked = 3}}),
      "j");
  EXPECT_EQ(c.records.size(), 2u);
  EXPECT_EQ(SkippedLines(c), std::vector<int>{4});  // a completed run answers every question
}

struct BadLine {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  // Held without a line end; the test adds it.
  std::string line;
};

class JournalBadLineTest : public testing::TestWithParam<BadLine> {};

// Each line is skipped and counted; the good records around it are kept.
TEST_P(JournalBadLineTest, SkippedAndCounted) {
  const std::string text = kHeader + "\r\n" + Line(Attempt{.surname = "До"}) + GetParam().line + "\r\n" +
                           Line(Attempt{.surname = "Після"});
  const JournalContents c = ReadJournal(text, "j");
  EXPECT_EQ(Surnames(c), (std::vector<std::string>{"До", "Після"}));
  ASSERT_EQ(c.skipped.size(), 1u);
  EXPECT_EQ(c.skipped[0].line, 3);
  // Only the presence of a reason is checked, so its wording can change freely.
  EXPECT_FALSE(c.skipped[0].reason.empty());
}

// Changes the first occurrence only. The text in `from` must occur in `s`: otherwise find gives
// npos and std::string::replace throws out_of_range.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  return s.replace(s.find(from), from.size(), to);
}

// The default record without its two-character line end. It has two answers, one of them right, so
// it contains ",2,1,50.00" and then mark 5; the replacements below rely on exactly that text, and
// a changed default in Attempt breaks them.
const std::string kGood = [] {
  std::string l = Line(Attempt{});
  return l.substr(0, l.size() - 2);
}();

// Most cases damage one thing in the good line. With ",2,1,50.00" meaning 2 asked and 1 correct,
// 2,3 has more right than asked, 3,1 has too few answers for a completed run, and 2,0 contradicts
// the one answer flagged right. The NUL case gives its length because a plain literal would end at
// the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, JournalBadLineTest,
    testing::Values(
        BadLine{"garbage", "hello, world"},
        BadLine{"too_few_fields", kGood.substr(0, kGood.rfind(','))},
        BadLine{"torn_in_answers", kGood.substr(0, kGood.size() - 6)},
        BadLine{"month_13", Replace(kGood, "2026-12-16", "2026-13-16")},
        BadLine{"february_30", Replace(kGood, "2026-12-16", "2026-02-30")},
        BadLine{"no_offset", Replace(kGood, "+02:00", "")},
        BadLine{"unknown_status", Replace(kGood, "completed", "finished")},
        BadLine{"program_not_a_name", Replace(kGood, "infotest_a", "info test")},
        BadLine{"correct_above_asked", Replace(kGood, ",2,1,50.00", ",2,3,50.00")},
        BadLine{"answers_fewer_than_asked", Replace(kGood, ",2,1,50.00", ",3,1,50.00")},
        BadLine{"answers_disagree_with_correct", Replace(kGood, ",2,1,50.00", ",2,0,50.00")},
        BadLine{"answer_right_flag", Replace(kGood, "B20:3:0", "B20:3:2")},
        BadLine{"answer_missing_part", Replace(kGood, "B20:3:0", "B20:3")},
        BadLine{"answer_number_garbage", Replace(kGood, "B20:3:0", "B20:3x:0")},
        BadLine{"percent_above_100", Replace(kGood, "50.00", "150.00")},
        BadLine{"mark_13", Replace(kGood, "50.00,5", "50.00,13")},
        BadLine{"ticket_not_a_number",
                "2026-12-16T10:00:00+02:00,lab-09,ticketdraw,,Ярош,completed,,,,,,,,,сім"},
        BadLine{"nul_bytes", std::string(12, '\0')}),
    [](const testing::TestParamInfo<BadLine>& param_info) { return std::string(param_info.param.name); });

TEST(Journal, UnreadableBytesInTextFieldsBecomeReplacementCharacters) {
  const JournalContents c = ReadJournal(Journal({Attempt{.surname = "Ab\xFF\xC0z"}}), "j");
  ASSERT_EQ(c.records.size(), 1u);
  // One replacement character stands for each bad byte, the good letters around them stay, and the
  // record is kept rather than skipped.
  EXPECT_EQ(c.records[0].surname, "Ab\uFFFD\uFFFDz");
}

TEST(JournalTime, OffsetsGiveTheSameInstant) {
  // The offset is subtracted: 19:42:35 at +02:00 is 17:42:35 UTC. A negative one therefore adds,
  // minutes included: 00:30 at -05:30 is 06:00 UTC.
  EXPECT_EQ(ParseJournalTime("2026-12-16T19:42:35+02:00"), ParseJournalTime("2026-12-16T17:42:35Z"));
  EXPECT_EQ(ParseJournalTime("2026-12-16T00:30:00-05:30"), ParseJournalTime("2026-12-16T06:00:00Z"));
  // These two fix the unit and the origin: whole seconds since the start of 1970 UTC.
  EXPECT_EQ(ParseJournalTime("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(ParseJournalTime("2024-02-29T00:00:00Z"), 1709164800);
  // The day is checked against its month and year: 2023 is no leap year, while the same day in
  // 2024 is accepted above.
  EXPECT_FALSE(ParseJournalTime("2023-02-29T00:00:00Z"));
  EXPECT_FALSE(ParseJournalTime("2026-12-16 19:42:35+02:00"));
  EXPECT_FALSE(ParseJournalTime("2026-12-16T24:00:00Z"));
  EXPECT_FALSE(ParseJournalTime("2026-12-16T19:42:35+02:00x"));
}

TEST(JournalAnswers, Items) {
  // Each item is id, typed number and right flag, split by colons. The number may be empty,
  // negative or too big, and the id may carry a suffix after a hyphen.
  const auto a = ParseAnswers("B10:2:1;B36::0;B16-d:-3:0;B11-2002:99999999999999999999:0");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 4u);
  EXPECT_EQ((*a)[0].id, "B10");
  EXPECT_EQ((*a)[0].number, 2);
  EXPECT_TRUE((*a)[0].right);
  EXPECT_FALSE((*a)[1].number);  // the typed word was no whole number
  EXPECT_EQ((*a)[2].id, "B16-d");
  EXPECT_EQ((*a)[2].number, -3);
  EXPECT_FALSE((*a)[3].number);  // too large to hold: no number, still an answer
  // No answers is a valid, empty list, unlike the failures below, which give no list.
  EXPECT_TRUE(ParseAnswers("")->empty());
  // One malformed item refuses the whole string, and so does a trailing semicolon, since it leaves
  // an empty item behind it.
  for (const char* bad : {";", "B10:2:1;", "B10:2", "B10:2:1:0", ":2:1", "B 10:2:1", "B10:2:yes"}) {
    EXPECT_FALSE(ParseAnswers(bad)) << bad;
  }
}

// Hostile surnames come back as typed, whether the report's CSV writer wrote
// them or a journal line in the writer's form holds them.
TEST(Journal, FormulaLikeSurnamesRoundTrip) {
  struct Case {
    std::string typed;
    std::string journal_field;  // as the journal writer puts it on the line
  };
  // The guard apostrophe goes before each semicolon-separated part that looks like a formula: of
  // x, =2+3 and y only the middle one gets it. A typed '=x gains a second apostrophe, so that
  // removing one restores it, while the one inside O'Neil is left alone. A semicolon also puts the
  // field in quotes.
  const Case kCases[] = {
      {"x;=2+3;y", "\"x;'=2+3;y\""}, {";-1", "\";'-1\""}, {"=a;b", "\"'=a;b\""},
      {"'=x", "''=x"},             {"a;b", "\"a;b\""},   {"=1+1", "'=1+1"},
      {"@SUM(A1);+2", "\"'@SUM(A1);'+2\""}, {"O'Neil", "O'Neil"},
  };
  for (const Case& c : kCases) {
    // The report's writer must produce the same field text as the journal's, since one reader
    // undoes both.
    EXPECT_EQ(CsvField(c.typed), c.journal_field) << c.typed;
    const std::string line = "2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004-2005," + c.journal_field +
                             ",completed,1,1,100.00,12,,,,B01:2:1,,\r\n";
    const JournalContents hand = ReadJournal(std::string(kUtf8Bom) + kHeader + "\r\n" + line, "j");
    ASSERT_EQ(hand.records.size(), 1u) << c.typed;
    EXPECT_EQ(hand.records[0].surname, c.typed);
    // The same surname again, this time formatted by the journal's own writer through Line().
    const JournalContents written = ReadJournal(Journal({Attempt{.surname = c.typed}}), "j");
    ASSERT_EQ(written.records.size(), 1u) << c.typed;
    EXPECT_EQ(written.records[0].surname, c.typed);
  }
}

// Whatever the programs' writer puts on a line, the reader gives back: every
// field of a record, hostile surnames included, and its id.
TEST(Journal, ReadsBackWhatTheWriterWrites) {
  const std::string hostile[] = {
      "Шевченко, Тарас", "O\"Brien \"Jr\"", "=HYPERLINK(\"http://evil\",\"x\")", "x;=2+3;y", "'=x", "''+1",
      "-2+3", "@SUM(1);-1", ";;", "a\"b;c,d", "  Бондар  ", "Ґонта Ігор", "\"=1\",\"=2\"", "O'Neil",
  };
  for (const std::string& surname : hostile) {
    // Filled directly and not through Attempt, which has no fields for the notion shares or the
    // record id.
    journal::Record w;
    w.time = "2026-12-16T19:42:35+02:00";
    w.host = "lab-07";
    w.program = "pedtest";
    w.school_year = "";
    w.surname = surname;
    w.status = "interrupted";
    // The counts have to agree with the answers below, three items with one flagged right, or the
    // reader would skip the line.
    w.asked = "3";
    w.correct = "1";
    w.percent = "33.33";
    w.mark = "";
    w.didactics = "100.00";
    w.methodology = "50.00";
    w.technology = "0.00";
    w.answers = "P01:1:1;P02:-3:0;P03::0";
    w.record_id = journal::NewRecordId();
    const JournalContents c =
        ReadJournal(std::string(journal::kBom) + std::string(journal::kHeader) + "\r\n" + journal::FormatLine(w), "j");
    ASSERT_EQ(c.records.size(), 1u) << surname;
    EXPECT_TRUE(c.skipped.empty()) << surname;
    const JournalRecord& r = c.records[0];
    EXPECT_EQ(r.surname, surname);
    EXPECT_EQ(r.time, w.time);
    EXPECT_EQ(r.host, w.host);
    EXPECT_EQ(r.program, w.program);
    EXPECT_EQ(r.status, Status::kInterrupted);
    EXPECT_EQ(r.asked, 3);
    EXPECT_EQ(r.correct, 1);
    // Exact comparison works because the text 33.33 and the literal give the same double.
    EXPECT_EQ(r.percent, 33.33);
    EXPECT_EQ(r.mark, std::nullopt);
    EXPECT_EQ(r.notions[0], 100.0);
    EXPECT_EQ(r.notions[1], 50.0);
    EXPECT_EQ(r.notions[2], 0.0);
    ASSERT_EQ(r.answers.size(), 3u) << surname;
    EXPECT_EQ(r.answers[1].number, -3);
    EXPECT_FALSE(r.answers[2].number.has_value());
    EXPECT_EQ(r.record_id, w.record_id);
  }
}

// A journal copied in part (its header cut short) and then appended to: the
// first record stands right behind the torn header, the rest on lines of
// their own, and all of them are read in the writer's column order.
TEST(Journal, TornHeaderIsATornLineNotAColumnMap) {
  const std::string whole = Journal({});
  // The last cut takes off the line end and two more characters, so the header is nearly whole but
  // its last column name is not.
  for (const std::size_t cut : {std::size_t{20}, std::size_t{60}, std::size_t{100}, whole.size() - 4}) {
    std::string text = whole.substr(0, cut);
    for (const char* name : {"Ярош", "Бондар", "Коваль", "Мороз", "Савчук"}) text += Line(Attempt{.surname = name});
    const JournalContents c = ReadJournal(text, "t");
    EXPECT_EQ(Surnames(c), (std::vector<std::string>{"Ярош", "Бондар", "Коваль", "Мороз", "Савчук"})) << cut;
    EXPECT_EQ(SkippedLines(c), std::vector<int>{1}) << cut;
    EXPECT_FALSE(c.header_found) << cut;
  }
}

TEST(Journal, RecordIdReadFromItsColumnOrBehindAnOlderHeader) {
  // The form of an id that the reader accepts here: 32 hexadecimal digits.
  const std::string id = "0123456789abcdef0123456789abcdef";
  const std::string record =
      "2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004-2005,Ярош,completed,1,1,100.00,12,,,,B01:2:1,,";
  // The newer header, an older header with newer lines under it, no header.
  const std::string older = kHeader.substr(0, kHeader.rfind(",record_id"));
  for (const std::string& head : {kHeader + "\r\n", older + "\r\n", std::string()}) {
    // The record text ends in a comma, which leaves its last field open: the three lines fill it
    // with an id, with nothing and with a word that is no id.
    const std::string text = head + record + id + "\r\n" + record + "\r\n" + record + "NOTHEX\r\n";
    const JournalContents c = ReadJournal(text, "j");
    ASSERT_EQ(c.records.size(), 3u) << head;
    EXPECT_TRUE(c.skipped.empty()) << head;
    EXPECT_EQ(c.records[0].record_id, id) << head;
    EXPECT_EQ(c.records[1].record_id, "") << head;
    EXPECT_EQ(c.records[2].record_id, "") << head;  // not an id: the record is read without one
  }
}

}  // namespace
}  // namespace urok::report
