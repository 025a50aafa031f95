// urok-lab as a process: a pupil answers, the process is killed outright
// (a power cut), it is started again on the same state and the pupil answers
// the rest; the journal then holds the attempt's one right line. Ctrl-C
// (SIGINT) ends a sitting with the open attempt journaled as interrupted.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "journal/record.h"
#include "lab/scoring.h"
#include "lab/server/tests/lab_client.h"
#include "testing/process.h"
#include "testing/temp.h"

namespace urok::lab {
namespace {

using testing::LabClient;
using testing::ReadFile;
using testing::WaitForText;

// urok-lab running in a thread of the test until it is signalled.
class LabProcess {
 public:
  LabProcess(const std::string& state, const std::string& out) : out_(out) {
    std::ofstream(out_).flush();
    ::urok::testing::ProcessOptions options;
    options.program = UROK_LAB_PATH;
    options.args = {"--port", "0", "--bind", "127.0.0.1", "--state", state};
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    options.in = ::urok::testing::NullStream();
    options.out = ::urok::testing::FileStream(out_);
    options.err_to_out = true;
    options.timeout = std::chrono::seconds(60);
    options.started = [this](pid_t pid) { pid_ = pid; };
    runner_ = std::thread([this, options] { result_ = ::urok::testing::RunProcess(options); });
  }
  ~LabProcess() {
    if (pid_ > 0 && runner_.joinable()) kill(pid_, SIGKILL);
    if (runner_.joinable()) runner_.join();
  }
  // The port it printed, or 0.
  int Port() {
    const std::string marker = "listening on 127.0.0.1:";
    if (!WaitForText(out_, marker)) return 0;
    const std::string text = ReadFile(out_);
    return std::stoi(text.substr(text.find(marker) + marker.size()));
  }
  ::urok::testing::ProcessResult Signal(int signo) {
    kill(pid_, signo);
    runner_.join();
    return result_;
  }
  std::string Output() const { return ReadFile(out_); }

 private:
  std::string out_;
  std::atomic<pid_t> pid_{0};
  std::thread runner_;
  ::urok::testing::ProcessResult result_;
};

TEST(LabProcessTest, KilledAndStartedAgainItLosesNoAnswer) {
  ::urok::testing::TempDir dir("urok_lab_process");
  const std::string state = dir / "state";
  const std::string program = "infotest_a";
  std::vector<std::string> words;
  for (int q = 1; q <= QuestionCount(program); ++q) words.push_back(std::to_string(1 + (q * 7) % 4));
  std::pair<std::string, std::string> attempt;
  {
    LabProcess lab(state, dir / "out1.txt");
    const int port = lab.Port();
    ASSERT_GT(port, 0) << lab.Output();
    LabClient client(port);
    attempt = client.Start(program, "Петренко");
    ASSERT_FALSE(attempt.first.empty());
    for (int q = 1; q <= 20; ++q) ASSERT_EQ(client.Answer(attempt, q, words[q - 1]).status, 200);
    const auto ended = lab.Signal(SIGKILL);
    EXPECT_EQ(ended.signal, SIGKILL);
  }
  LabProcess lab(state, dir / "out2.txt");
  const int port = lab.Port();
  ASSERT_GT(port, 0) << lab.Output();
  LabClient client(port);
  // The page resends the last answer it is not sure of, then goes on.
  EXPECT_EQ(client.Answer(attempt, 20, words[19]).status, 200);
  for (int q = 21; q <= QuestionCount(program); ++q) {
    ASSERT_EQ(client.Answer(attempt, q, words[q - 1]).status, 200);
  }
  const std::string journal = dir / "state/journal.csv";
  ASSERT_TRUE(WaitForText(journal, attempt.first));

  // A second pupil is open when Ctrl-C ends the sitting.
  const auto open = client.Start("pedtest", "Коваленко");
  ASSERT_EQ(client.Answer(open, 1, "2").status, 200);
  const auto ended = lab.Signal(SIGINT);
  EXPECT_EQ(ended.exit_code, 0) << lab.Output();

  auto record = ScoreAttempt(program, words, true);
  ASSERT_TRUE(record);
  const std::string text = ReadFile(journal);
  const std::size_t start = text.rfind('\n', text.find(attempt.first)) + 1;
  record->time = text.substr(start, text.find(',', start) - start);
  record->host = "127.0.0.1";
  record->surname = "Петренко";
  record->record_id = attempt.first;
  EXPECT_NE(text.find(journal::FormatLine(*record)), std::string::npos) << text;
  EXPECT_EQ(text.find(attempt.first), text.rfind(attempt.first));
  EXPECT_NE(text.find(std::string("Коваленко,") + std::string(journal::kStatusInterrupted)), std::string::npos) << text;
}

TEST(LabProcessTest, ArgumentsItCannotUseEndIt) {
  ::urok::testing::TempDir dir("urok_lab_args");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--programs", "ticketdraw"}, 64},
      {{"--programs", "infotest_a,nope"}, 64},
      {{"--programs", ""}, 64},
      {{"--port", "65536"}, 64},
      {{"--port", "-1"}, 64},
      {{"--port"}, 64},
      {{"--rate", "0"}, 64},
      {{"--state", ""}, 64},
      {{"--colour"}, 64},
      {{"infotest_a"}, 64},
      {{"--help", "extra"}, 64},
      {{"--Version"}, 64},
  };
  for (const Case& c : cases) {
    ::urok::testing::ProcessOptions options;
    options.program = UROK_LAB_PATH;
    options.args = c.args;
    options.args.insert(options.args.begin(), {"--state", dir / "state"});
    options.timeout = std::chrono::seconds(20);
    const auto result = ::urok::testing::RunProcess(options);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(result.exit_code, c.exit_code) << shown << result.err;
    if (c.exit_code == 64) {
      // One line that points to --help, and nothing on standard output.
      EXPECT_TRUE(result.err.starts_with("urok-lab: ")) << shown << result.err;
      EXPECT_TRUE(result.err.ends_with(" (see --help)\n")) << shown << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown;
      EXPECT_EQ(result.out, "") << shown;
    } else {
      EXPECT_FALSE(result.out.empty()) << shown;
    }
  }
  // Nothing was made for a sitting that never started.
  EXPECT_FALSE(std::filesystem::exists(dir / "state"));
}

}  // namespace
}  // namespace urok::lab
