// urok-lab's HTTP API against a server in this process on 127.0.0.1: what
// is refused (and leaves the log as it was), what is scored and journaled,
// the teacher's decisions, the pause, the token, and a restart from the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "journal/record.h"
#include "lab/scoring.h"
#include "lab/server/assets.h"
#include "lab/server/server.h"
#include "lab/server/tests/lab_client.h"
#include "testing/temp.h"

namespace urok::lab {
namespace {

using nlohmann::json;
using testing::Answered;
using testing::LabClient;
using testing::ReadFile;
using testing::WaitForText;
using Attempt = std::pair<std::string, std::string>;

// Runs a real server inside the test process for each test and drives it over HTTP. The state
// folder belongs to the fixture and outlives the server object, so a test can drop the server,
// edit or keep the log, and start another on the same files. Server and client are replaced
// together, because the port changes with each start. Journal checks compare the line on disk with
// one rebuilt from the words through the scoring function. Tests that need a small rate or few
// workers drop the default server first and start their own.
class LabServerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(); }

  // The defaults are high enough that rate and connection limits stay out of the way of tests
  // about other things. The limit tests pass small numbers instead.
  void StartServer(double rate = 1e6, std::size_t workers = 8, std::size_t max_connections = 4096) {
    ServerOptions options;
    // Kept short so that APageCountsAsConnectedWhileItPolls can outlast it with a 400 ms sleep.
    options.sitting.connected_window = std::chrono::milliseconds(300);
    options.bind = "127.0.0.1";
    // Port 0 lets the system pick a free one, and the client below asks the server which it got.
    options.port = 0;
    options.rate = rate;
    // With the burst equal to the rate, a rate of 3 lets three requests through back to back
    // before the fourth is refused.
    options.burst = rate;
    options.workers = workers;
    options.max_connections = max_connections;
    options.sitting.state_dir = dir_ / "state";
    for (const std::string_view name : TestPrograms()) options.sitting.programs.emplace_back(name);
    // The assignment builds the new server before it releases an old one. Callers that restart
    // therefore reset server_ first, or two servers would exist on one state folder.
    server_ = std::make_unique<LabServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    client_ = std::make_unique<LabClient>(server_->port());
  }
  // Drops the server as a crash would leave the state: open attempts stay open.
  void Restart() {
    // The client goes too, since it is bound to the old port; StartServer makes one for the new
    // port.
    client_.reset();
    server_.reset();
    StartServer();
  }

  std::string Log() const { return ReadFile(dir_ / "state/log.jsonl"); }
  std::string JournalPath() const { return dir_ / "state/journal.csv"; }
  httplib::Headers Teacher() const { return {{"X-Urok-Token", server_->sitting().token()}}; }
  // The body is spelled as a std::string because a bare literal converts equally well to a string
  // and to JSON, which leaves the Post overloads ambiguous.
  Answered TeacherPost(const std::string& path) { return client_->Post(path, std::string("{}"), Teacher()); }

  // The journal line the server should have written for this attempt.
  std::string ExpectedLine(const std::string& program, const std::string& surname, const std::string& id,
                           const std::vector<std::string>& words, bool completed) {
    // Scores the words here, apart from the server's run, then fills in the fields that scoring
    // cannot know. Wait for the id in the journal before calling: without it this and ActualLine
    // both return "no line" and would compare equal.
    auto record = ScoreAttempt(program, words, completed);
    if (!record) return "no record";
    const std::string journal = ReadFile(JournalPath());
    const std::size_t at = journal.find(id);
    if (at == std::string::npos) return "no line";
    // Steps back to the start of the line that holds the id. On the first line rfind gives npos,
    // and npos + 1 wraps to 0, the start of the file.
    const std::size_t start = journal.rfind('\n', at) + 1;
    // The time is copied from the line itself, up to the first comma, since the test cannot
    // predict it. The comparison therefore checks the other fields but not the time.
    record->time = journal.substr(start, journal.find(',', start) - start);
    record->host = "127.0.0.1";
    record->surname = surname;
    record->record_id = id;
    return journal::FormatLine(*record);
  }
  std::string ActualLine(const std::string& id) {
    const std::string journal = ReadFile(JournalPath());
    const std::size_t at = journal.find(id);
    if (at == std::string::npos) return "no line";
    const std::size_t start = journal.rfind('\n', at) + 1;
    // The slice includes the closing line end, so a line is compared together with its terminator.
    return journal.substr(start, journal.find('\n', at) + 1 - start);
  }

  ::urok::testing::TempDir dir_{"urok_lab"};
  std::unique_ptr<LabServer> server_;
  std::unique_ptr<LabClient> client_;
};

TEST_F(LabServerTest, RefusesBadRequestsAndWritesNothing) {
  const Attempt a = client_->Start("infotest_a", "Коваль");
  ASSERT_FALSE(a.first.empty());
  // A valid first answer. The cases below change or drop one field of it, so a refusal can be put
  // down to that field.
  const json ok_answer{{"attempt", a.first}, {"key", a.second}, {"question", 1}, {"word", "2"}};
  auto answer_with = [&](const char* field, json value) {
    json body = ok_answer;
    body[field] = std::move(value);
    return body.dump();
  };
  auto without = [&](const char* field) {
    json body = ok_answer;
    body.erase(field);
    return body.dump();
  };
  struct Case {
    const char* what;
    std::string path;
    std::string body;  // empty: a GET
    int status;
  };
  // The statuses follow a pattern: 400 for a malformed request, 403 for a wrong key, 404 for
  // something unknown, 409 for a well-formed answer out of turn, 413 for a body that is too large.
  // Question 3 gets 409 because nothing has been answered yet, so question 1 is due.
  const std::vector<Case> cases = {
      {"attempt: no JSON", "/api/attempts", "{program: infotest_a", 400},
      {"attempt: an array", "/api/attempts", "[\"infotest_a\"]", 400},
      {"attempt: no program", "/api/attempts", R"({"surname":"A"})", 400},
      {"attempt: program a number", "/api/attempts", R"({"program":5,"surname":"A"})", 400},
      {"attempt: unknown program", "/api/attempts", R"({"program":"infotest_z","surname":"A"})", 404},
      {"attempt: a program that is no test", "/api/attempts", R"({"program":"ticketdraw","surname":"A"})", 404},
      {"attempt: surname of 101 bytes", "/api/attempts",
       json{{"program", "infotest_a"}, {"surname", std::string(101, 'x')}}.dump(), 400},
      {"attempt: surname with a control character", "/api/attempts",
       R"({"program":"infotest_a","surname":"A\u0007B"})", 400},
      {"attempt: surname not UTF-8", "/api/attempts", "{\"program\":\"infotest_a\",\"surname\":\"\xff\"}", 400},
      {"attempt: client too long", "/api/attempts",
       json{{"program", "infotest_a"}, {"surname", "B"}, {"client", std::string(65, 'c')}}.dump(), 400},
      {"attempt: body over 4 KiB", "/api/attempts",
       json{{"program", "infotest_a"}, {"surname", "B"}, {"pad", std::string(5000, ' ')}}.dump(), 413},
      {"answer: question 0", "/api/answers", answer_with("question", 0), 400},
      {"answer: question past the last", "/api/answers", answer_with("question", 37), 400},
      {"answer: question as text", "/api/answers", answer_with("question", "1"), 400},
      {"answer: question a fraction", "/api/answers", answer_with("question", 1.5), 400},
      {"answer: no word", "/api/answers", without("word"), 400},
      {"answer: word of 33 bytes", "/api/answers", answer_with("word", std::string(33, '1')), 400},
      {"answer: word with a line end", "/api/answers", answer_with("word", "1\n"), 400},
      {"answer: wrong key", "/api/answers", answer_with("key", std::string(32, '0')), 403},
      {"answer: unknown attempt", "/api/answers", answer_with("attempt", std::string(32, 'a')), 404},
      {"answer: skips a question", "/api/answers", answer_with("question", 3), 409},
      {"status: wrong key", "/api/status?attempt=" + a.first + "&key=00", "", 403},
      {"request: unknown", "/api/requests/" + std::string(32, 'b') + "?key=x", "", 404},
      {"file: not embedded", "/etc/passwd", "", 404},
      {"file: a climb out", "/../../etc/passwd", "", 404},
  };
  // Read after the attempt was started, so its own record is already included and whatever a
  // refused request added would show as a difference.
  const std::string before = Log();
  for (const Case& c : cases) {
    const Answered r = c.body.empty() ? client_->Get(c.path) : client_->Post(c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.what;
  }
  EXPECT_EQ(Log(), before);
}

TEST_F(LabServerTest, ScoresAWholeAttemptItselfAndJournalsIt) {
  // Claimed results in the bodies are not read: only the words count.
  for (const std::string program : {"infotest_a", "pedtest"}) {
    const int count = QuestionCount(program);
    const Attempt a = client_->Start(program, "Бондар");
    ASSERT_FALSE(a.first.empty());
    std::vector<std::string> words;
    for (int q = 1; q <= count; ++q) {
      // The words cycle 2, 3, 1: question 1 gives 1 + 1 % 3 = 2, question 2 gives 3 and question 3
      // gives 1. Varying them lets a shifted or repeated answer show in the journal line.
      words.push_back(std::to_string(1 + q % 3));
      json body{{"attempt", a.first}, {"key", a.second}, {"question", q}, {"word", words.back()},
                {"mark", "12"},       {"correct", 36},   {"percent", "100.00"}};
      const Answered r = client_->Post("/api/answers", body);
      ASSERT_EQ(r.status, 200) << program << " question " << q;
      // Only the reply to the last question may say finished; an earlier true would mean the
      // attempt was closed too soon.
      EXPECT_EQ(r.body["finished"], q == count);
    }
    // Polls instead of reading at once, so the check does not depend on the line being on disk
    // before the last reply is sent.
    ASSERT_TRUE(WaitForText(JournalPath(), a.first)) << program;
    EXPECT_EQ(ActualLine(a.first), ExpectedLine(program, "Бондар", a.first, words, true)) << program;
    // The claimed mark must not reach the log either, where a later replay would read it.
    EXPECT_EQ(Log().find("\"mark\""), std::string::npos);
  }
}

TEST_F(LabServerTest, AResentAnswerChangesNothing) {
  const Attempt a = client_->Start("infotest_b", "Ткач");
  ASSERT_EQ(client_->Answer(a, 1, "2").status, 200);
  // Both resends below are held against this text: the same word is accepted without a new record,
  // and a different word is refused without one.
  const std::string logged = Log();
  EXPECT_EQ(client_->Answer(a, 1, "2").status, 200);
  EXPECT_EQ(Log(), logged);
  EXPECT_EQ(client_->Answer(a, 1, "3").status, 409);
  EXPECT_EQ(Log(), logged);
  // The whole attempt, then its last answer again.
  for (int q = 2; q <= QuestionCount("infotest_b"); ++q) ASSERT_EQ(client_->Answer(a, q, "1").status, 200);
  // A page that lost the final reply must be able to ask again, so a finished attempt still
  // answers 200 to its last word and repeats that it is finished.
  const Answered again = client_->Answer(a, QuestionCount("infotest_b"), "1");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["finished"], true);
}

TEST_F(LabServerTest, TheTeacherDecidesOnASecondAttempt) {
  // The third argument names the page. It decides below whether a repeated start returns the
  // attempt or has to wait for the teacher.
  const Attempt first = client_->Start("infotest_c", "Лисенко", "page-1");
  ASSERT_EQ(client_->Answer(first, 1, "2").status, 200);
  ASSERT_EQ(client_->Answer(first, 2, "4").status, 200);

  // The same page asking again gets its own attempt back.
  const Answered same = client_->Post("/api/attempts", json{{"program", "infotest_c"}, {"surname", "Лисенко"},
                                                            {"client", "page-1"}});
  EXPECT_EQ(same.status, 201);
  EXPECT_EQ(same.body["attempt"], first.first);
  // Two answers are in, so the page continues at question 3.
  EXPECT_EQ(same.body["next"], 3);

  // Another page: the teacher resumes it.
  auto ask = [&](const std::string& client) {
    const Answered r = client_->Post("/api/attempts", json{{"program", "infotest_c"}, {"surname", "Лисенко"},
                                                           {"client", client}});
    EXPECT_EQ(r.status, 202);
    return std::pair<std::string, std::string>(r.body.value("request", ""), r.body.value("request_key", ""));
  };
  auto poll = [&](const std::pair<std::string, std::string>& request) {
    return client_->Get("/api/requests/" + request.first + "?key=" + request.second);
  };
  const auto r1 = ask("page-2");
  EXPECT_EQ(ask("page-2"), r1);  // asked again while waiting: the same request
  EXPECT_EQ(poll(r1).body, json({{"state", "waiting"}}));
  // A request has a key of its own, and knowing the id is not enough to read the decision.
  EXPECT_EQ(client_->Get("/api/requests/" + r1.first + "?key=" + std::string(32, '0')).status, 403);
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r1.first + "/resume").status, 200);
  // A decision is final: once the request is resumed, a refusal conflicts with it and gets 409.
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r1.first + "/refuse").status, 409);
  const Answered resumed = poll(r1);
  EXPECT_EQ(resumed.body["state"], "resume");
  EXPECT_EQ(resumed.body["attempt"], first.first);
  // Resuming hands the new page the original id and key, so it carries on the same attempt, with
  // the earlier words returned to it in order.
  EXPECT_EQ(resumed.body["key"], first.second);
  EXPECT_EQ(resumed.body["next"], 3);
  EXPECT_EQ(resumed.body["answers"], json({"2", "4"}));

  // A fresh attempt: the open one is journaled as interrupted.
  const auto r2 = ask("page-3");
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r2.first + "/fresh").status, 200);
  const Answered fresh = poll(r2);
  EXPECT_EQ(fresh.body["state"], "fresh");
  EXPECT_NE(fresh.body["attempt"], first.first);
  EXPECT_EQ(fresh.body["next"], 1);
  EXPECT_EQ(fresh.body["answers"], json::array());
  ASSERT_TRUE(WaitForText(JournalPath(), first.first));
  // The replaced attempt is scored on its two words and marked as not completed.
  EXPECT_EQ(ActualLine(first.first), ExpectedLine("infotest_c", "Лисенко", first.first, {"2", "4"}, false));
  // Question 3 would be next in the first attempt, so the 409 comes from the attempt being closed
  // and not from the order.
  EXPECT_EQ(client_->Answer(first, 3, "1").status, 409);
  const Attempt second{fresh.body["attempt"], fresh.body["key"]};
  EXPECT_EQ(client_->Answer(second, 1, "1").status, 200);

  // Refused.
  const auto r3 = ask("page-4");
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r3.first + "/refuse").status, 200);
  EXPECT_EQ(poll(r3).body, json({{"state", "refused"}}));

  // A finished attempt cannot be resumed, only taken again.
  for (int q = 2; q <= QuestionCount("infotest_c"); ++q) ASSERT_EQ(client_->Answer(second, q, "1").status, 200);
  const auto r4 = ask("page-5");
  // This refused decision leaves the request waiting, which is why the fresh decision on the same
  // r4 succeeds two lines further down.
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r4.first + "/resume").status, 409);
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + std::string(32, 'c') + "/fresh").status, 404);
  EXPECT_EQ(TeacherPost("/api/teacher/requests/" + r4.first + "/fresh").status, 200);
}

TEST_F(LabServerTest, PauseShowsOnEveryPupilRoute) {
  const Attempt a = client_->Start("infotest_d", "Гнатюк");
  // Asks the server anew at each call, so successive checks see the current state.
  auto status = [&] { return client_->Get("/api/status?attempt=" + a.first + "&key=" + a.second).body; };
  EXPECT_EQ(status()["paused"], false);
  EXPECT_EQ(TeacherPost("/api/teacher/pause").status, 200);
  EXPECT_EQ(client_->Get("/api/lab").body["paused"], true);
  EXPECT_EQ(status()["paused"], true);
  // An answer given before the pause still arrives.
  const Answered r = client_->Answer(a, 1, "2");
  EXPECT_EQ(r.status, 200);
  // The answer is accepted and its reply carries the pause as well, so a page learns of it without
  // waiting for its next status poll.
  EXPECT_EQ(r.body["paused"], true);
  EXPECT_EQ(TeacherPost("/api/teacher/resume").status, 200);
  EXPECT_EQ(status()["paused"], false);
  // Lifting the pause must leave the sitting open; paused and ended are separate flags.
  EXPECT_EQ(status()["ended"], false);
}

TEST_F(LabServerTest, EveryTeacherRouteNeedsTheToken) {
  // The flag says whether the route is a POST. The request id in the last route does not exist,
  // yet the answer must be 403 and not 404: the token is checked before the lookup.
  const std::vector<std::pair<bool, std::string>> routes = {
      {false, "/teacher"},
      {false, "/api/teacher/events"},
      {false, "/api/teacher/journal"},
      {false, "/api/teacher/report"},
      {true, "/api/teacher/pause"},
      {true, "/api/teacher/resume"},
      {true, "/api/teacher/end"},
      {true, "/api/teacher/requests/" + std::string(32, 'a') + "/resume"},
  };
  const std::string token = server_->sitting().token();
  std::string wrong = token;
  // Changes the first digit only, so the wrong token keeps its length: a leading 0 becomes 1, and
  // another digit becomes 0.
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  for (const auto& [post, path] : routes) {
    for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"X-Urok-Token", wrong}}}) {
      const Answered r = post ? client_->Post(path, std::string("{}"), headers) : client_->Get(path, headers);
      EXPECT_EQ(r.status, 403) << path;
    }
    // Read routes also get the wrong token as a query parameter, the other way the right one is
    // accepted further down.
    if (!post) {
      EXPECT_EQ(client_->Get(path + "?token=" + wrong).status, 403) << path;
    }
  }
  EXPECT_EQ(client_->Post("/api/teacher/end", std::string("{}")).status, 403);
  const std::string log = Log();
  // A 403 alone does not show that nothing happened, so the log is searched for an end record as
  // well.
  EXPECT_EQ(log.find("\"end\""), std::string::npos);

  // The right one, as a header and as a parameter.
  EXPECT_EQ(client_->Raw("/teacher?token=" + token)->status, 200);
  const auto journal = client_->Raw("/api/teacher/journal", Teacher());
  EXPECT_EQ(journal->status, 200);
  EXPECT_EQ(journal->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(journal->body.substr(0, 3), journal::kBom);

  // The token is 32 hex digits kept for the owner alone, and kept across a restart.
  // (Windows keeps no mode bits: there they take the state folder's access list.)
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "state/token").c_str(), &st), 0);
#ifndef _WIN32
  // The mask drops the file type bits and leaves the permissions. The file is 0600, and the folder
  // below is 0700 because entering a folder needs the execute bit.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir_ / "state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
  EXPECT_EQ(token.size(), 32u);
  Restart();
  // The token was copied into a local string earlier, so the old value is still there after its
  // server is gone.
  EXPECT_EQ(server_->sitting().token(), token);
}

TEST_F(LabServerTest, ARestartFromTheLogLosesNothing) {
  const Attempt a = client_->Start("infotest_e", "Мельник");
  const Attempt b = client_->Start("pedtest", "Шевчук", "page-b");
  // The words run 2, 3, 4, 1, 2. Question 5 gives 5 % 4 + 1 = 2, which is why "2" counts as a
  // resend after the restart and "1" as a different word.
  for (int q = 1; q <= 5; ++q) ASSERT_EQ(client_->Answer(a, q, std::to_string(q % 4 + 1)).status, 200);
  ASSERT_EQ(client_->Answer(b, 1, "3").status, 200);
  // Sent without a page name, so it does not match "page-b" and becomes a request that waits for
  // the teacher. The restart has to keep that request, with its key.
  const Answered asked = client_->Post("/api/attempts", json{{"program", "pedtest"}, {"surname", "Шевчук"}});
  ASSERT_EQ(asked.status, 202);
  ASSERT_EQ(TeacherPost("/api/teacher/pause").status, 200);

  Restart();

  // Answers already given are known (a resend is idempotent, another word refused).
  EXPECT_EQ(client_->Answer(a, 5, "2").status, 200);
  EXPECT_EQ(client_->Answer(a, 5, "1").status, 409);
  EXPECT_EQ(client_->Answer(b, 1, "3").status, 200);
  EXPECT_EQ(client_->Get("/api/lab").body["paused"], true);
  EXPECT_EQ(client_->Get("/api/requests/" + asked.body["request"].get<std::string>() +
                         "?key=" + asked.body["request_key"].get<std::string>())
                .body["state"],
            "waiting");
  // Rebuilds the first five words by the same formula and then adds the rest, so the expected line
  // spans answers from both sides of the restart.
  std::vector<std::string> words;
  for (int q = 1; q <= 5; ++q) words.push_back(std::to_string(q % 4 + 1));
  for (int q = 6; q <= QuestionCount("infotest_e"); ++q) {
    words.push_back("3");
    ASSERT_EQ(client_->Answer(a, q, "3").status, 200);
  }
  ASSERT_TRUE(WaitForText(JournalPath(), a.first));
  EXPECT_EQ(ActualLine(a.first), ExpectedLine("infotest_e", "Мельник", a.first, words, true));

  // Written once, also after one more restart.
  Restart();
  const std::string journal = ReadFile(JournalPath());
  // First and last position agree only if the id occurs once. The wait above has already shown
  // that it is there, so two npos values cannot match by accident.
  EXPECT_EQ(journal.find(a.first), journal.rfind(a.first));
}

TEST_F(LabServerTest, ATornLastLineOfTheLogIsCutOff) {
  const Attempt a = client_->Start("infotest_a", "Руденко");
  ASSERT_EQ(client_->Answer(a, 1, "2").status, 200);
  // The server is gone before the test appends to its log, so the file has one writer at a time.
  client_.reset();
  server_.reset();
  {
    std::ofstream log(dir_ / "state/log.jsonl", std::ios::app | std::ios::binary);
    // Half a record without a line end, as an interrupted write leaves it. If it stayed, the next
    // record would be joined to it and neither could be read. The block closes the stream, which
    // flushes the text before the server starts.
    log << R"({"e":"answer","id":")" << a.first << R"(","q":2,"wo)";
  }
  StartServer();
  // The torn record did not count, so question 2 is still due and takes a new word.
  EXPECT_EQ(client_->Answer(a, 2, "3").status, 200);
  EXPECT_EQ(client_->Answer(a, 3, "1").status, 200);
  client_.reset();
  server_.reset();
  // A second start proves that the records written after the cut can be read back.
  StartServer();
  // Question 3 goes first on purpose: if answer 2 had been lost, this would skip a question and
  // get 409.
  EXPECT_EQ(client_->Answer(a, 3, "1").status, 200);
  EXPECT_EQ(client_->Answer(a, 2, "3").status, 200);
}

TEST_F(LabServerTest, ADamagedLineOfTheLogIsSkippedAndTheRestKept) {
  const Attempt a = client_->Start("infotest_a", "Гончар");
  client_.reset();
  server_.reset();
  {
    std::ofstream log(dir_ / "state/log.jsonl", std::ios::app | std::ios::binary);
    // Valid JSON whose id is a number, so parsing alone does not catch it. The next line is no
    // JSON at all, and the third is a good record that must still be applied.
    log << "{\"e\":\"answer\",\"id\":5}\n"
        << "not json\n"
        << R"({"e":"answer","id":")" << a.first << R"(","q":1,"word":"4","t":1})" << "\n";
  }
  StartServer();
  // Exactly the two bad lines are counted; the good one after them is not.
  EXPECT_EQ(server_->sitting().skipped_lines(), 2u);
  EXPECT_EQ(client_->Answer(a, 1, "4").status, 200);
  // The refusal of another word shows that the answer came from the log. Had its line been
  // skipped, "3" would have been taken as a first answer.
  EXPECT_EQ(client_->Answer(a, 1, "3").status, 409);
}

TEST_F(LabServerTest, EndingTheSittingInterruptsOpenAttempts) {
  const Attempt a = client_->Start("infotest_2002", "Олійник");
  ASSERT_EQ(client_->Answer(a, 1, "1").status, 200);
  EXPECT_EQ(TeacherPost("/api/teacher/end").status, 200);
  ASSERT_TRUE(WaitForText(JournalPath(), a.first));
  // An attempt that is open at the end is scored on what it has, here one word, and marked as not
  // completed.
  EXPECT_EQ(ActualLine(a.first), ExpectedLine("infotest_2002", "Олійник", a.first, {"1"}, false));
  EXPECT_EQ(client_->Get("/api/status?attempt=" + a.first + "&key=" + a.second).body["ended"], true);
  // The program is a valid one, so the 409 comes from the ended sitting.
  EXPECT_EQ(client_->Post("/api/attempts", json{{"program", "infotest_a"}, {"surname", "Нова"}}).status, 409);
  EXPECT_EQ(client_->Answer(a, 2, "1").status, 409);
  // The report of the sitting's journal names the pupil.
  const auto report = client_->Raw("/api/teacher/report", Teacher());
  // Stops the test when no reply came, since the lines below dereference the result.
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
  EXPECT_NE(report->body.find("Олійник"), std::string::npos);
}

TEST_F(LabServerTest, TheTeachersStreamStartsWithASnapshotThenSendsChanges) {
  const Attempt a = client_->Start("infotest_a", "Кравець");
  // The stream occupies its client for as long as it runs, so the pupil's answer has to go through
  // client_, a separate one.
  httplib::Client stream("127.0.0.1", server_->port());
  stream.set_read_timeout(std::chrono::seconds(10));
  std::string received;
  std::atomic<bool> answered{false};
  std::thread pupil;
  const auto result = stream.Get(
      ("/api/teacher/events?token=" + server_->sitting().token()).c_str(),
      [&](const char* data, std::size_t size) {
        // A chunk can end in the middle of an event, so the searches run over the text collected
        // so far and not over the chunk.
        received.append(data, size);
        // The answer waits for the snapshot, so its row has to arrive as a change. The flag keeps
        // later chunks from starting a second thread.
        if (!answered && received.find("event: snapshot") != std::string::npos) {
          answered = true;
          // The receiver runs inside the blocking Get, so the answer is sent from another thread
          // to let reading go on meanwhile.
          pupil = std::thread([&] { client_->Answer(a, 1, "2"); });
        }
        // Enough once the answer's row is in.
        return received.find("\"question\":1") == std::string::npos;
      });
  // The thread exists only if a snapshot came, and destroying one that is still joinable would end
  // the process.
  if (pupil.joinable()) pupil.join();
  const std::size_t snapshot = received.find("event: snapshot\ndata: {");
  ASSERT_NE(snapshot, std::string::npos);
  EXPECT_NE(received.find("\"surname\":\"Кравець\"", snapshot), std::string::npos);
  EXPECT_NE(received.find("event: row\ndata: {"), std::string::npos);
  EXPECT_NE(received.find("\"question\":1"), std::string::npos);
}

TEST_F(LabServerTest, ServesTheEmbeddedFilesAndNothingElse) {
  // The teacher's page and its files (or the stand-in when none were built in).
  ASSERT_FALSE(TeacherFiles().empty());
  ASSERT_NE(FindFile(TeacherFiles(), "teacher.html"), nullptr);
  for (const EmbeddedFile& file : TeacherFiles()) {
    // The page itself is served at /teacher and needs the token; its other files are under
    // /teacher/ and are fetched without one.
    const std::string path = file.path == "teacher.html" ? "/teacher?token=" + server_->sitting().token()
                                                          : "/teacher/" + std::string(file.path);
    const auto got = client_->Raw(path);
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(got->status, 200) << path;
    EXPECT_EQ(got->get_header_value("Content-Type"), file.type) << path;
    // Built from pointer and size, so a zero byte in a file does not cut the comparison short.
    EXPECT_EQ(got->body, std::string(reinterpret_cast<const char*>(file.data), file.size)) << path;
    EXPECT_EQ(got->get_header_value("Cache-Control"), "no-store") << path;
  }
  const auto page = client_->Raw("/teacher?token=" + server_->sitting().token());
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(client_->Get("/teacher/teacher.html").status, 404);  // only with the token, at /teacher
  EXPECT_EQ(client_->Get("/teacher/missing.js").status, 404);

  // The browser edition, or the page that says it is not built in.
  const auto index = client_->Raw("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // The test holds for both kinds of build: with no site files the root must serve a notice,
  // otherwise the embedded index byte for byte.
  if (SiteFiles().empty()) {
    EXPECT_NE(index->body.find("browser edition was not built"), std::string::npos);
    EXPECT_EQ(client_->Get("/page.js").status, 404);
  } else {
    const EmbeddedFile* file = FindFile(SiteFiles(), "index.html");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(index->body, std::string(reinterpret_cast<const char*>(file->data), file->size));
  }
  EXPECT_EQ(client_->Get("/index.html/../../token").status, 404);
  EXPECT_EQ(client_->Get("/state/token").status, 404);
}

TEST_F(LabServerTest, APageCountsAsConnectedWhileItPolls) {
  const Attempt a = client_->Start("infotest_a", "Савчук");
  auto connected = [&] {
    std::uint64_t cursor = 0;
    const std::string snapshot = server_->sitting().Snapshot(cursor);
    // The snapshot is an event with text ahead of its JSON, so parsing starts at the first brace.
    const json data = json::parse(snapshot.substr(snapshot.find('{')));
    // Row 0 is enough, since this test starts a single attempt.
    return data["rows"][0]["connected"].get<bool>();
  };
  // Starting an attempt does not count as being connected; the status poll that follows does.
  EXPECT_FALSE(connected());
  ASSERT_EQ(client_->Get("/api/status?attempt=" + a.first + "&key=" + a.second).status, 200);
  EXPECT_TRUE(connected());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The 400 ms sleep has passed the 300 ms window. Ticking by hand makes the check independent of
  // when a timer would run.
  server_->sitting().Tick();
  EXPECT_FALSE(connected());
}

// A connection that sends nothing, as a slow or stalled client would.
class SilentConnection {
 public:
  explicit SilentConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Success means the system completed the connection. It does not show that a worker has picked
    // it up, so the test below sleeps before it counts on that.
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
#ifdef _WIN32
  // Windows sockets are not file descriptors and need their own close call, hence the two
  // destructors and the two field types.
  ~SilentConnection() { closesocket(fd_); }
#else
  ~SilentConnection() { close(fd_); }
#endif
  bool connected() const { return connected_; }

 private:
#ifdef _WIN32
  SOCKET fd_;
#else
  int fd_;
#endif
  bool connected_ = false;
};

TEST_F(LabServerTest, ConnectionsOverTheLimitAreTurnedAwayAtOnce) {
  client_.reset();
  server_.reset();
  // One worker and a limit of two connections: the two silent ones below use up both places.
  StartServer(1e6, 1, 2);
  // One silent connection holds the only worker, the next waits for it.
  SilentConnection first(server_->port());
  SilentConnection second(server_->port());
  ASSERT_TRUE(first.connected() && second.connected());
  // Gives the server time to take in both connections before the third arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client_->Get("/api/lab").status, 503);
  // The client would wait up to 10 s for a reply. An answer within a second shows that the request
  // was turned away and not queued behind the silent connections.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(LabServerTest, OneAddressGetsItsRateAndNoMore) {
  client_.reset();
  server_.reset();
  // The burst follows the rate, so the budget is three requests at once.
  StartServer(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client_->Get("/api/lab").status, 200) << i;
  // Sent straight after the other three, before the budget has time to refill.
  EXPECT_EQ(client_->Get("/api/lab").status, 429);
}

}  // namespace
}  // namespace urok::lab
