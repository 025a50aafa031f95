// The report's forms: text, HTML and CSV, from the sample class journal, and
// the question texts behind record ids.
#include "report/output.h"

#include <gtest/gtest.h>

#include <set>

#include "editions/editions.h"
#include "report/csv.h"
#include "report/questions.h"
#include "report/tests/journal_fixture.h"

namespace urok::report {
namespace {

using namespace testing_journal;

// Each test starts from a fresh copy of the class.csv records, the report built from them with no
// filter, and a source naming that journal. Tests may change source_ freely.
class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    records_ = ReadJournal(Fixture("class.csv"), "class.csv").records;
    // Each record gets its position in the journal as its order, before BuildReport is given the
    // records.
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i].order = i;
    report_ = BuildReport(records_, {});
    source_.journals = {"class.csv"};
  }
  std::vector<JournalRecord> records_;
  Report report_;
  ReportSource source_;
};

// Splits at '\n' and returns copies of the lines holding `part`, matched byte for byte. A line
// counts once however often the part occurs in it, so the size of the result is a number of lines.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without '\n' still counts. With "a\nb" the second search finds nothing, so end
    // becomes 3 and "b" is taken; a text ending in '\n' adds no empty line.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST_F(OutputTest, TextShowsTheLatestCompletedAttemptPerPupil) {
  const std::string text = TextReport(report_, source_);
  // Бондар: two completed attempts and a later interrupted one (typed
  // "бондар  iван"): the 09:20 run is shown, 3 attempts counted.
  const auto bondar = LinesWith(text, "Бондар Іван");
  // Fatal, because bondar[0] is read next. The match is exact, so a separate row under the other
  // spelling would go unseen here; the count of 3 below is what shows that both spellings were
  // joined.
  ASSERT_EQ(bondar.size(), 1u) << text;
  EXPECT_NE(bondar[0].find("2026-12-14 09:20"), std::string::npos) << bondar[0];
  EXPECT_NE(bondar[0].find("  3  "), std::string::npos) << bondar[0];
  EXPECT_NE(bondar[0].find("перервано спроб: 1"), std::string::npos) << bondar[0];
  // Гнатюк never finished.
  const auto hnatiuk = LinesWith(text, "Гнатюк");
  ASSERT_EQ(hnatiuk.size(), 1u);
  EXPECT_NE(hnatiuk[0].find("не завершено"), std::string::npos);
  EXPECT_NE(hnatiuk[0].find("—"), std::string::npos);
  // Each pupil and program once: 8 in infotest_a, 1 in each other test, 2
  // anonymous pedtest runs, 2 ticket draws.
  EXPECT_EQ(LinesWith(text, "infotest_a ").size(), 8u);
  EXPECT_EQ(LinesWith(text, "(без прізвища)").size(), 2u);
  EXPECT_EQ(LinesWith(text, "білет 20").size(), 1u);
  // The bar chart has a row for each mark.
  EXPECT_EQ(LinesWith(text, " │").size(), 13u);
  // Items: hardest first, with the question's first words.
  const auto items = LinesWith(text, "Вказати iм'я яке може мати");
  ASSERT_FALSE(items.empty());
  EXPECT_FALSE(LinesWith(text, "B36#2").empty());
  EXPECT_FALSE(LinesWith(text, "Назвiть пристрiй").empty());
}

// The order is read from report_.items. Equal shares may stand side by side, and starting from -1
// lets a first item with share 0 pass.
TEST_F(OutputTest, ItemsInTextAreSortedByShare) {
  double last = -1;
  for (const ItemRow& item : report_.items) {
    EXPECT_GE(item.share(), last);
    last = item.share();
  }
  EXPECT_LT(report_.items.front().share(), 50.0);
}

// The raw tag must be absent and its escaped form present, so dropping the name would fail too.
// Escaping twice would also fail: "&amp;lt;b" does not contain "&lt;b".
TEST_F(OutputTest, HtmlEscapesEveryJournalText) {
  const std::string html = HtmlReport(report_, source_);
  EXPECT_EQ(html.find("<b>Ткач"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;Ткач&lt;/b&gt; &amp; &#39;Syn&#39;"), std::string::npos);
  EXPECT_NE(html.find("Мельник &quot;Мала&quot;, Ганна"), std::string::npos);
  EXPECT_NE(html.find("=HYPERLINK(&quot;x&quot;)"), std::string::npos);
}

TEST_F(OutputTest, HtmlIsSelfContained) {
  const std::string html = HtmlReport(report_, source_);
  // These are plain substring searches over the whole page, styles and journal text included.
  // "http:" also rules out the usual xmlns value on the inline SVG.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "http:", "https:"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_NE(html.find("size: A4"), std::string::npos);
  EXPECT_NE(html.find("<svg class=\"marks-chart\""), std::string::npos);
  EXPECT_NE(html.find("<svg class=\"items-chart\""), std::string::npos);
  EXPECT_NE(html.find("<table class=\"pupils\">"), std::string::npos);
}

TEST_F(OutputTest, HtmlEscapesTheFilterAndJournalNames) {
  source_.filter.surname = "<i>x</i>";
  source_.journals = {"a<b>.csv"};
  // The same filter goes to BuildReport and, inside source_, to HtmlReport, so the page names the
  // selection its rows were made with.
  const std::string html = HtmlReport(BuildReport(records_, source_.filter), source_);
  EXPECT_EQ(html.find("<i>x"), std::string::npos);
  EXPECT_EQ(html.find("a<b>"), std::string::npos);
}

TEST_F(OutputTest, CsvReadsBackWithTheFormulaGuard) {
  const std::string csv = PupilsCsv(report_);
  ASSERT_TRUE(csv.starts_with(kUtf8Bom));
  // Reading starts after the byte order mark, which would otherwise become part of the first field
  // and make the "program" check fail.
  std::size_t pos = kUtf8Bom.size();
  std::vector<std::vector<std::string>> rows;
  while (auto r = ReadCsvRecord(csv, pos)) {
    EXPECT_TRUE(r->terminated);
    // r->end lies just past the record's line end, so the two bytes before it must be CR LF, on
    // the last record as well.
    EXPECT_EQ(csv.substr(r->end - 2, 2), "\r\n");
    rows.push_back(r->fields);
    pos = r->end;
  }
  // One header row and one row per pupil. Fatal, since rows[0] is read below.
  ASSERT_EQ(rows.size(), report_.pupils.size() + 1);
  EXPECT_EQ(rows[0][0], "program");
  EXPECT_EQ(rows[0].back(), "interrupted");
  // Collected over all rows, so the test does not depend on where these two pupils stand in the
  // report.
  bool guarded = false, quoted = false;
  for (const auto& row : rows) {
    // A name written without quotes would be split at its comma and give its row one field too
    // many.
    ASSERT_EQ(row.size(), rows[0].size());
    // The apostrophe is part of the stored field and survives reading back; it makes a spreadsheet
    // take the cell as text instead of a formula.
    if (row[1] == "'=HYPERLINK(\"x\")") guarded = true;
    if (row[1] == "Мельник \"Мала\", Ганна") quoted = true;
    // Applies to every column and the header, so a lone "-" cannot stand for a missing value. A
    // long dash passes, as its first byte is not ASCII.
    for (const auto& f : row) EXPECT_TRUE(f.empty() || std::string("=+-@").find(f[0]) == std::string::npos) << f;
  }
  EXPECT_TRUE(guarded);
  EXPECT_TRUE(quoted);
}

// QuestionFirstWords gives a label for a table and falls back to the id itself, as for X9;
// QuestionText gives the whole text, or an empty result for an id without one. The single
// character "…" marks a cut, while three dots belong to the question.
TEST(Questions, FirstWordsFromTheEditionData) {
  EXPECT_EQ(QuestionFirstWords("B10"), "Назвiть пристрiй, призначений для введення…");
  EXPECT_EQ(QuestionFirstWords("B01"), "1 кБайт дорiвнює ...");
  EXPECT_EQ(QuestionFirstWords("B03"), "1 б i т дорiвнює ...");  // blank runs made one
  EXPECT_EQ(QuestionText("B17"), "Чи можливе зараження власних файлiв на гнучкому диску, якщо в пам'ятi ЕОМ є вiрус?");
  EXPECT_EQ(QuestionText("B18-2002"), "Якщо пiд час перевiрки вiрус виявся на Вашiй дискетi, необхiдно...?");
  EXPECT_EQ(QuestionText("P02"), "Розкрийте суть методики");
  EXPECT_FALSE(QuestionText("P22"));
  EXPECT_FALSE(QuestionText("B37"));
  EXPECT_EQ(QuestionFirstWords("X9"), "X9");
}

// Two checks in turn: each listed id leads to a record of its own, then every record the six
// editions ask is among those. Records are compared by address, so equal wording in two records
// does not make them one. A new record in an edition needs its id in this list.
TEST(Questions, EveryRecordAnEditionAsksHasAnId) {
  std::set<const QuestionRecord*> known;
  for (const char* id : {"B01", "B02", "B03", "B04", "B05", "B06", "B07", "B08", "B09", "B10", "B11", "B12",
                         "B13", "B14", "B15", "B16", "B17", "B18", "B19", "B20", "B21", "B22", "B23", "B24",
                         "B25", "B26", "B27", "B28", "B29", "B30", "B31", "B32", "B33", "B34", "B35", "B36",
                         "B16-d", "B18-d", "B11-2002", "B18-2002", "B19-2002", "B21-2002", "B22-2002",
                         "B23-2002", "B24-2002", "B26-2002"}) {
    const QuestionRecord* r = InformaticsRecord(id);
    ASSERT_NE(r, nullptr) << id;
    // insert reports false when the address is already there, for example if B18-2002 led to the
    // same record as B18.
    EXPECT_TRUE(known.insert(r).second) << id << " names a record twice";
  }
  for (const auto& edition : {editions::EditionOf("infotest_a"), editions::EditionOf("infotest_b"), editions::EditionOf("infotest_c"),
                              editions::EditionOf("infotest_d"), editions::EditionOf("infotest_e"), editions::EditionOf("infotest_2002")}) {
    for (const QuestionRecord* r : edition.ask_order) EXPECT_TRUE(known.contains(r));
  }
}

}  // namespace
}  // namespace urok::report
