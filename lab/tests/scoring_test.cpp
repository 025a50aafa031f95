// The server's count of an attempt against the program's own: each test
// program is run through its screens with typed answers and a file journal,
// the words it reports are scored again, and both records must agree field
// for field, for completed and for interrupted attempts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "csv_read.h"
#include "editions/editions.h"
#include "journal/journal.h"
#include "lab/scoring.h"
#include "pedtest/edition.h"
#include "testing/harness.h"
#include "testing/temp.h"
#include "testrunner/test_run.h"

namespace urok::lab {
namespace {

using journal::testing::ParseCsv;
using journal::testing::Row;

// Keeps the words the run reports.
class Words : public journal::AttemptEvents {
 public:
  explicit Words(std::vector<std::string>* words, int* ended) : words_(words), ended_(ended) {}
  void Begin(std::string_view, std::string_view, std::string_view) override {}
  void Answer(int question, std::string_view, std::string_view word) override {
    EXPECT_EQ(question, static_cast<int>(words_->size()) + 1);
    words_->emplace_back(word);
  }
  void End(bool completed) override { *ended_ = completed ? 1 : 0; }

 private:
  std::vector<std::string>* words_;
  int* ended_;
};

struct Outcome {
  Row row;  // the journal's line
  std::vector<std::string> words;
  int ended = -1;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `program` with the typed lines (after the surname and the title page's
// Enter, or the title page's Enter alone) and returns what it recorded.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& lines) {
  ::urok::testing::TempDir dir;
  Outcome out;
  {
    auto file = std::make_unique<journal::Journal>(dir.path() + "/j.csv", dir.path() + "/spool.csv");
    journal::Recorder recorder(std::move(file), std::make_unique<Words>(&out.words, &out.ended));
    ::urok::testing::Harness h;
    const bool informatics = program != "pedtest";
    if (informatics) h.device.TypeLine("Petrenko");
    h.device.TypeLine("");
    ::urok::testing::TypeLines(h.device, lines);
    ::urok::testing::ExitCodeOf([&] {
      if (informatics) {
        RunInformaticsTest(h.screen, editions::EditionOf(program), &recorder);
      } else {
        RunCategoryTest(h.screen, pedagogy::Pedtest(), &recorder);
      }
    });
    recorder.InterruptAttempt();
  }
  const auto rows = ParseCsv(ReadAll(dir.path() + "/j.csv"));
  EXPECT_EQ(rows.size(), 2u);
  if (rows.size() == 2) out.row = rows[1];
  return out;
}

// The scored record's fields in the journal's column order, with the
// caller's columns (time, host, surname, record id) taken from `native`.
Row Fields(const journal::Record& r, const Row& native) {
  return {native[0], native[1], r.program,     r.school_year, native[4],    r.status,     r.asked,   r.correct,
          r.percent, r.mark,    r.didactics,   r.methodology, r.technology, r.answers,    r.ticket,  native[15]};
}

struct Case {
  const char* program;
  int questions;
  std::vector<std::string> lines;  // answer lines, plus a last Enter when completed
};

TEST(ScoreAttempt, AgreesWithTheProgramsOwnRecord) {
  const std::vector<std::string> all_ones(36, "1");
  std::vector<std::string> mixed;
  for (int i = 0; i < 36; ++i) mixed.push_back(std::vector<std::string>{"2", "x", "$3", "+4", "007", "4"}[i % 6]);
  std::vector<Case> cases;
  for (const char* program : {"infotest_a", "infotest_b", "infotest_c", "infotest_d", "infotest_e", "infotest_2002"}) {
    cases.push_back({program, 36, all_ones});
    cases.push_back({program, 36, mixed});
    cases.push_back({program, 36, {mixed.begin(), mixed.begin() + 7}});  // input ends at question 8
  }
  std::vector<std::string> ped;
  for (int i = 0; i < 21; ++i) ped.push_back(std::to_string(1 + i % 3));
  cases.push_back({"pedtest", 21, ped});
  cases.push_back({"pedtest", 21, {ped.begin(), ped.begin() + 5}});
  // Several words on one line answer several questions; blank lines answer none.
  cases.push_back({"infotest_a", 36, {"1 2  3", "", "   ", "4"}});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " after " + std::to_string(c.lines.size()) + " lines");
    std::vector<std::string> lines = c.lines;
    lines.push_back("");  // the result screen's Enter, when it comes to that
    const Outcome native = RunProgram(c.program, lines);
    ASSERT_EQ(native.row.size(), journal::kColumns.size());
    const bool completed = static_cast<int>(native.words.size()) == c.questions;
    EXPECT_EQ(native.ended, completed ? 1 : 0);
    ASSERT_EQ(QuestionCount(c.program), c.questions);
    const auto scored = ScoreAttempt(c.program, native.words, completed);
    ASSERT_TRUE(scored.has_value());
    EXPECT_EQ(Fields(*scored, native.row), native.row);
  }
}

TEST(ScoreAttempt, RefusesWhatIsNoAttempt) {
  EXPECT_FALSE(ScoreAttempt("ticketdraw", {}, true).has_value());
  EXPECT_FALSE(ScoreAttempt("no_such", {}, true).has_value());
  EXPECT_FALSE(ScoreAttempt("pedtest", std::vector<std::string>(22, "1"), true).has_value());
  EXPECT_EQ(QuestionCount("ticketdraw"), 0);
  EXPECT_EQ(TestPrograms().size(), 7u);
}

}  // namespace
}  // namespace urok::lab
