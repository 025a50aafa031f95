// The real programs with UROK_RESULTS naming a lab sitting on 127.0.0.1: every
// answer reaches the sitting, in order, and the program runs to its end even
// when the teacher refuses the attempt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "journal/tests/fake_sitting.h"
#include "lab/scoring.h"
#include "testing/process.h"
#include "testing/temp.h"

namespace urok::journal {
namespace {

using testing::FakeSitting;
using testing::Sent;
using urok::testing::TempDir;

struct Outcome {
  int exit_code = -1;
  std::string err;
};

Outcome RunProgram(const std::string& program, const std::string& input, const std::string& results,
                   const std::string& state, std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
  urok::testing::ProcessOptions options{.program = std::string(UROK_BIN_DIR) + "/" + program,
                                        .env = {{"UROK_RESULTS", results},
                                                {"XDG_STATE_HOME", state},
                                                {"UROK_SHOTS", std::nullopt},
                                                {"UROK_TEXT", "dump"},
                                                {"UROK_FAST", "1"},
                                                {"UROK_AUDIO", "off"},
                                                {"UROK_GRAPHICS", "png"}},
                                        .input = input};
  for (auto& setting : env) options.env.push_back(std::move(setting));
  const urok::testing::ProcessResult r = urok::testing::RunProcess(options);
  return {.exit_code = r.exit_code, .err = r.err};
}

std::string HostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

TEST(ProgramsSitting, EveryAnswerReachesTheSitting) {
  const struct {
    const char* program;
    const char* surname;   // typed at the program's own prompt; "" for none
    const char* decision;  // the teacher's, on a second attempt; "" for a first one
    bool sent;
    const char* err;
  } cases[] = {
      {"infotest_a", "Петренко", "", true, ""},
      {"infotest_2002", "Коваль", "fresh", true, ""},
      {"pedtest", "", "", true, ""},
      {"infotest_c", "Бойко", "refused", false, "the teacher did not allow another attempt at infotest_c by Бойко"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir state;
    FakeSitting sitting;
    ASSERT_GT(sitting.port(), 0);
    if (std::string(c.decision).size() > 0) sitting.AskTeacher(1, c.decision);
    const int n = lab::QuestionCount(c.program);
    ASSERT_GT(n, 0);
    // The informatics tests ask the surname, then wait for Enter; the
    // pedagogy test starts at an Enter.
    std::string input = std::string(c.program) == "pedtest" ? "\n" : std::string(c.surname) + "\n\n";
    for (int i = 0; i < n; ++i) input += std::to_string(i % 3 + 1) + "\n";
    input += "\n";
    const Outcome o = RunProgram(c.program, input, sitting.url(), state.path());
    EXPECT_EQ(o.exit_code, 0);
    if (std::string(c.err).empty()) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }

    ASSERT_EQ(sitting.attempts().size(), 1u);
    const nlohmann::json opened = sitting.attempts()[0];
    EXPECT_EQ(opened["program"], c.program);
    EXPECT_EQ(opened["surname"], c.surname);
    EXPECT_EQ(opened["host"], HostName());
    const std::vector<Sent> answers = sitting.answers();
    ASSERT_EQ(answers.size(), c.sent ? static_cast<std::size_t>(n) : 0u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].question, static_cast<int>(i) + 1);
      EXPECT_EQ(answers[i].word, std::to_string(i % 3 + 1));
      EXPECT_EQ(answers[i].attempt, sitting.last_attempt());
    }
  }
}

// The dynamic loader names every library it loads (LD_DEBUG=files): a
// program with a journal file never loads libcurl, one with a sitting does.
TEST(ProgramsSitting, OnlyASittingLoadsLibcurl) {
  TempDir state;
  FakeSitting sitting;
  const std::string input = "Петренко\n\n1\n";
  const struct {
    std::string results;
    bool loads;
  } cases[] = {{state / "results.csv", false}, {sitting.url(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.results);
    const Outcome o = RunProgram("infotest_a", input, c.results, state.path(), {{"LD_DEBUG", "files"}});
    EXPECT_NE(o.err.find("file=libc.so.6"), std::string::npos) << "the loader said nothing";
    EXPECT_EQ(o.err.find("file=libcurl.so.4") != std::string::npos, c.loads);
  }
}

}  // namespace
}  // namespace urok::journal
