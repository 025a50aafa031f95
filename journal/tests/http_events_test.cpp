// The lab sitting's client against a sitting on 127.0.0.1: what it sends and
// in which order, what it does with each kind of answer, the spool between
// runs, and when libcurl is loaded.
#include "journal/http_events.h"

#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "journal/lab_spool.h"
#include "journal/tests/fake_sitting.h"
#include "testing/temp.h"

namespace urok::journal {
namespace {

using namespace std::chrono_literals;
using testing::ClosedPort;
using testing::FakeSitting;
using testing::Sent;
using urok::testing::TempDir;

// Short pauses, so that resends come within a test's patience.
HttpOptions Options(const TempDir& dir) {
  HttpOptions options;
  options.spool_root = dir.path();
  options.spool_path = dir / "urok/lab-spool.jsonl";
  options.host = "pc-07";
  options.first_pause = 20ms;
  options.longest_pause = 100ms;
  options.poll_every = 20ms;
  options.drain_wait = 5s;
  options.timeouts = {.connect = 1000ms, .whole = 2000ms};
  return options;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

std::vector<SpooledAttempt> SpoolOf(const std::string& path) {
  std::vector<SpooledAttempt> attempts;
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    SpooledAttempt attempt;
    EXPECT_TRUE(ParseSpoolLine(line, attempt)) << line;
    attempts.push_back(attempt);
  }
  return attempts;
}

// A pupil's attempt: the surname, then `words` for questions 1, 2, ...
void Sit(HttpEvents& events, const std::vector<std::string>& words, const std::string& program = "infotest_a",
         const std::string& surname = "Петренко") {
  events.Begin(program, "2001/2002", surname);
  for (std::size_t i = 0; i < words.size(); ++i) events.Answer(static_cast<int>(i) + 1, "B1", words[i]);
  events.End(true);
}

std::vector<int> Questions(const std::vector<Sent>& sent) {
  std::vector<int> questions;
  for (const Sent& s : sent) questions.push_back(s.question);
  return questions;
}

TEST(SittingUrlTest, OnlyHttpAndHttpsNameASitting) {
  const struct {
    const char* results;
    bool url;
  } cases[] = {
      {"http://192.168.1.10:8080/", true},
      {"HTTPS://teacher.lab/", true},
      {"http://", false},
      {"/srv/lab/results.csv", false},
      {"results.csv", false},
      {"http:/x", false},
      {"httpx://x/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSittingUrl(c.results), c.url) << c.results;
}

TEST(LabSpoolTest, LineKeepsEveryFieldOnOneLine) {
  SpooledAttempt a{.url = "http://127.0.0.1:9/",
                   .program = "pedtest",
                   .school_year = "",
                   .surname = "О'Коннор \"Іван\"\nдругий рядок",
                   .host = "pc-07",
                   .attempt = "a1",
                   .key = "b2",
                   .request = "",
                   .request_key = "",
                   .answers = {{.question = 1, .word = "так"}, {.question = 2, .word = "\\"}}};
  const std::string line = SpoolLine(a);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  SpooledAttempt back;
  ASSERT_TRUE(ParseSpoolLine(line, back));
  EXPECT_EQ(back, a);
  for (const char* bad :
       {"", "{", "[]", R"({"url":"u","program":"p","answers":[{"word":"1"}]})", R"({"url":"u","answers":[]})"}) {
    EXPECT_FALSE(ParseSpoolLine(bad, back)) << bad;
  }
}

// Each answer is taken once, in order, with the attempt and key the sitting
// gave; answers it cannot ever take are dropped and said on standard error,
// and answers it is too busy for are sent again.
TEST(HttpEventsTest, WhatTheSittingAnswers) {
  const struct {
    const char* name;
    std::vector<int> attempt_failures;
    std::vector<int> answer_failures;
    std::vector<int> taken;  // the questions the sitting took
    const char* report;      // a part of the report; "" for none
  } cases[] = {
      {"all well", {}, {}, {1, 2, 3, 4}, ""},
      {"busy", {}, {503, 503}, {1, 2, 3, 4}, ""},
      {"too many requests", {429}, {429}, {1, 2, 3, 4}, ""},
      {"restarting", {502, 503}, {500}, {1, 2, 3, 4}, ""},
      {"answer taken differently before",
       {},
       {409},
       {2, 3, 4},
       "did not take answer 1 \"2\" of infotest_a by Петренко (HTTP 409)\n"},
      {"sitting ended",
       {},
       {409, 409, 409, 409},
       {},
       "did not take 4 answers of infotest_a by Петренко, the first answer 1 \"2\" (HTTP 409)\n"},
      {"attempt unknown",
       {},
       {403},
       {},
       "no longer takes the attempt at infotest_a by Петренко (HTTP 403); its answers (4) were not sent"},
      {"program unknown",
       {404},
       {},
       {},
       "did not open an attempt at infotest_a by Петренко (HTTP 404); its answers (4) were not sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeSitting sitting;
    ASSERT_GT(sitting.port(), 0);
    sitting.FailAttempts(c.attempt_failures);
    sitting.FailAnswers(c.answer_failures);
    HttpEvents events(sitting.url(), Options(dir));
    Sit(events, {"2", "1", "3", "10"});
    events.Finish();

    EXPECT_EQ(Questions(sitting.answers()), c.taken);
    const std::vector<std::string> words = {"2", "1", "3", "10"};
    for (const Sent& sent : sitting.answers()) {
      EXPECT_EQ(sent.attempt, sitting.last_attempt());
      EXPECT_EQ(sent.key, sitting.last_key());
      EXPECT_EQ(sent.word, words[static_cast<std::size_t>(sent.question) - 1]);
    }
    if (c.attempt_failures.empty() || c.attempt_failures.front() != 404) {
      ASSERT_EQ(sitting.attempts().size(), 1u);
      const nlohmann::json opened = sitting.attempts()[0];
      EXPECT_EQ(opened["program"], "infotest_a");
      EXPECT_EQ(opened["surname"], "Петренко");
      EXPECT_EQ(opened["host"], "pc-07");
      EXPECT_EQ(opened["client"].get<std::string>().size(), 32u);
    }
    const std::string report = events.Report();
    if (std::string(c.report).empty()) {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
    // Nothing waits for a later run.
    EXPECT_EQ(ReadFile(dir / "urok/lab-spool.jsonl"), "");
  }
}

// The sitting cannot be reached: the answers wait in the spool, and the next
// run of any program with the same URL sends them first, to a new attempt.
// Another sitting's answers stay in the spool.
TEST(HttpEventsTest, UnreachableSittingAnswersWaitForTheNextRun) {
  TempDir dir;
  const std::string spool = dir / "urok/lab-spool.jsonl";
  const SpooledAttempt other{.url = "http://10.0.0.9:8080/",
                             .program = "infotest_b",
                             .school_year = "",
                             .surname = "Коваль",
                             .host = "pc-01",
                             .attempt = "",
                             .key = "",
                             .request = "",
                             .request_key = "",
                             .answers = {{.question = 1, .word = "5"}}};
  std::string error;
  ASSERT_TRUE(LabSpool(spool, dir.path()).Keep(std::vector<SpooledAttempt>{other}, error)) << error;

  const int port = ClosedPort();
  ASSERT_GT(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  {
    HttpOptions options = Options(dir);
    options.drain_wait = 300ms;
    HttpEvents events(url, options);
    Sit(events, {"1", "2", "3"});
    events.Finish();
    const std::string report = events.Report();
    EXPECT_NE(report.find("3 answers could not be sent to " + url), std::string::npos) << report;
    EXPECT_NE(report.find("kept in " + spool), std::string::npos) << report;
  }
  struct stat st {};
  ASSERT_EQ(::stat(spool.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<SpooledAttempt> kept = SpoolOf(spool);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], other);
  EXPECT_EQ(kept[1].url, url);
  EXPECT_EQ(kept[1].surname, "Петренко");
  EXPECT_EQ(kept[1].host, "pc-07");
  EXPECT_EQ(kept[1].attempt, "");
  EXPECT_EQ(kept[1].answers, (std::vector<SpooledAnswer>{{1, "1"}, {2, "2"}, {3, "3"}}));

  FakeSitting sitting(port);
  ASSERT_EQ(sitting.port(), port);
  HttpEvents events(url, Options(dir));
  Sit(events, {"4"}, "infotest_b", "Коваль");
  events.Finish();
  EXPECT_EQ(events.Report(), "");
  const auto opened = sitting.attempts();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0]["program"], "infotest_a");
  EXPECT_EQ(opened[0]["surname"], "Петренко");
  EXPECT_EQ(opened[1]["program"], "infotest_b");
  const auto sent = sitting.answers();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(Questions(sent), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(sent[0].word + sent[1].word + sent[2].word + sent[3].word, "1234");
  EXPECT_NE(sent[0].attempt, sent[3].attempt);
  kept = SpoolOf(spool);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], other);
}

// The attempt was opened but its answers could not be sent: the spool keeps
// the attempt and its key, and the next run sends them to that attempt.
TEST(HttpEventsTest, SpoolKeepsTheAttemptItsAnswersBelongTo) {
  TempDir dir;
  FakeSitting sitting;
  sitting.FailAnswers(std::vector<int>(1000, 503));
  {
    HttpOptions options = Options(dir);
    options.drain_wait = 300ms;
    HttpEvents events(sitting.url(), options);
    Sit(events, {"7", "8"});
    events.Finish();
    EXPECT_NE(events.Report().find("2 answers could not be sent"), std::string::npos) << events.Report();
  }
  const std::vector<SpooledAttempt> kept = SpoolOf(dir / "urok/lab-spool.jsonl");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].attempt, sitting.last_attempt());
  EXPECT_EQ(kept[0].key, sitting.last_key());

  sitting.FailAnswers({});
  HttpEvents events(sitting.url(), Options(dir));  // a run that asks nothing
  events.Finish();
  EXPECT_EQ(events.Report(), "");
  EXPECT_EQ(sitting.attempts().size(), 1u);
  const auto sent = sitting.answers();
  ASSERT_EQ(sent.size(), 2u);
  for (const Sent& s : sent) {
    EXPECT_EQ(s.attempt, kept[0].attempt);
    EXPECT_EQ(s.key, kept[0].key);
  }
  EXPECT_EQ(sent[0].word + sent[1].word, "78");
  EXPECT_EQ(ReadFile(dir / "urok/lab-spool.jsonl"), "");
}

// A second attempt of the same pupil: the teacher decides while the pupil
// goes on answering; the answers go to a fresh attempt, or nowhere.
TEST(HttpEventsTest, TeacherDecidesOnASecondAttempt) {
  const struct {
    const char* decision;
    int waits;
    std::vector<int> taken;
    const char* report;
  } cases[] = {
      {"fresh", 3, {1, 2}, ""},
      {"resume", 0, {1, 2}, ""},
      {"refused",
       2,
       {},
       "the teacher did not allow another attempt at infotest_a by Петренко; its answers (2) were not sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decision);
    TempDir dir;
    FakeSitting sitting;
    sitting.AskTeacher(c.waits, c.decision);
    HttpEvents events(sitting.url(), Options(dir));
    Sit(events, {"1", "4"});
    events.Finish();
    EXPECT_EQ(sitting.polls(), c.waits + 1);
    EXPECT_EQ(Questions(sitting.answers()), c.taken);
    for (const Sent& sent : sitting.answers()) EXPECT_EQ(sent.attempt, sitting.last_attempt());
    const std::string report = events.Report();
    if (std::string(c.report).empty()) {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
    EXPECT_EQ(ReadFile(dir / "urok/lab-spool.jsonl"), "");
  }
}

// The teacher has not decided by the end of the run: the spool keeps the
// request, and the next run asks for the decision again.
TEST(HttpEventsTest, PendingDecisionIsAskedForAgainByTheNextRun) {
  TempDir dir;
  FakeSitting sitting;
  sitting.AskTeacher(1000000, "fresh");
  {
    HttpOptions options = Options(dir);
    options.drain_wait = 200ms;
    HttpEvents events(sitting.url(), options);
    Sit(events, {"3"});
    // The request must have reached the sitting before the run ends, however
    // busy the machine: only then is there a request to keep.
    ASSERT_TRUE(FakeSitting::WaitFor([&] { return sitting.polls() > 0; }));
    events.Finish();
    EXPECT_NE(events.Report().find("the teacher has not yet decided on another attempt at infotest_a by Петренко; "
                                   "its answers (1) wait in"),
              std::string::npos)
        << events.Report();
  }
  const std::vector<SpooledAttempt> kept = SpoolOf(dir / "urok/lab-spool.jsonl");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].request, "");
  EXPECT_NE(kept[0].request_key, "");

  sitting.AskTeacher(0, "fresh");
  HttpEvents events(sitting.url(), Options(dir));
  events.Finish();
  EXPECT_EQ(events.Report(), "");
  EXPECT_EQ(sitting.attempts().size(), 1u);  // no second request
  ASSERT_EQ(sitting.answers().size(), 1u);
  EXPECT_EQ(sitting.answers()[0].word, "3");
}

// Without libcurl nothing can be sent: the answers wait in the spool and the
// report says why; what earlier runs kept stays there too.
TEST(HttpEventsTest, WithoutLibcurlEverythingWaitsInTheSpool) {
  TempDir dir;
  FakeSitting sitting;
  HttpOptions options = Options(dir);
  options.library = "liburok-absent-curl.so.4";
  const SpooledAttempt earlier{.url = sitting.url(),
                               .program = "infotest_c",
                               .school_year = "",
                               .surname = "Бойко",
                               .host = "pc-07",
                               .attempt = "",
                               .key = "",
                               .request = "",
                               .request_key = "",
                               .answers = {{.question = 1, .word = "2"}}};
  std::string error;
  ASSERT_TRUE(LabSpool(options.spool_path, options.spool_root).Keep(std::vector<SpooledAttempt>{earlier}, error));
  HttpEvents events(sitting.url(), options);
  Sit(events, {"1", "2"});
  events.Finish();
  const std::string report = events.Report();
  EXPECT_NE(report.find("libcurl could not be loaded (liburok-absent-curl.so.4"), std::string::npos) << report;
  EXPECT_NE(report.find("2 answers could not be sent"), std::string::npos) << report;
  EXPECT_TRUE(sitting.attempts().empty());
  const std::vector<SpooledAttempt> kept = SpoolOf(options.spool_path);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], earlier);
  EXPECT_EQ(kept[1].answers.size(), 2u);
}

// A spool in a folder others may write to is not this pupil's alone: its
// lines are never sent, and the report says so.
TEST(HttpEventsTest, SpoolOthersMayWriteIsLeftUnread) {
  TempDir dir;
  FakeSitting sitting;
  HttpOptions options = Options(dir);
  const SpooledAttempt planted{.url = sitting.url(),
                               .program = "infotest_a",
                               .school_year = "",
                               .surname = "Хтось",
                               .host = "pc-07",
                               .attempt = "",
                               .key = "",
                               .request = "",
                               .request_key = "",
                               .answers = {{.question = 1, .word = "1"}}};
  std::string error;
  ASSERT_TRUE(LabSpool(options.spool_path, options.spool_root).Keep(std::vector<SpooledAttempt>{planted}, error));
  ASSERT_EQ(::chmod((dir / "urok").c_str(), 0777), 0);
  HttpEvents events(sitting.url(), options);
  events.Finish();
  EXPECT_TRUE(sitting.attempts().empty());
  EXPECT_NE(events.Report().find("was left unread"), std::string::npos) << events.Report();
  EXPECT_EQ(SpoolOf(options.spool_path).size(), 1u);
}

bool LibcurlLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libcurl") != nullptr) {
          *static_cast<bool*>(data) = true;
        }
        return 0;
      },
      &found);
  return found;
}

// A program that writes its journal to a file never loads libcurl; one given
// a URL does. Run in a process of its own, started afresh.
TEST(OpenRecorderTest, OnlyASittingLoadsLibcurl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const int port = ClosedPort();
  EXPECT_EXIT(
      {
        ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
        if (LibcurlLoaded()) std::_Exit(1);
        {
          Recorder recorder = OpenRecorder(dir / "results.csv");
          Record start;
          start.program = "infotest_a";
          start.surname = "Петренко";
          recorder.BeginAttempt(start);
          recorder.Answered(1, "B1", "2");
          recorder.CompleteAttempt();
          recorder.Finish();
          if (!recorder.Report().empty()) std::_Exit(2);
        }
        if (ReadFile(dir / "results.csv").find("Петренко") == std::string::npos) std::_Exit(3);
        if (LibcurlLoaded()) std::_Exit(4);
        {
          Recorder recorder = OpenRecorder("http://127.0.0.1:" + std::to_string(port) + "/");
          recorder.Finish();
        }
        std::_Exit(LibcurlLoaded() ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace urok::journal
