// The journal as the real programs write it: whole runs on the headless
// display (UROK_TEXT=dump, UROK_FAST=1), checked field by field against what
// the programs showed on their last screen and against the edition data.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editions/editions.h"
#include "journal/record.h"
#include "journal/tests/csv_read.h"
#include "pedtest/edition.h"
#include "codepage/cp866.h"
#include "testing/printed_screen.h"
#include "testing/process.h"

namespace urok::journal {
namespace {

using testing::ParseCsv;
using testing::ReadWholeFile;
using testing::Row;
using testing::TempDir;
using testing::WriteWholeFile;

enum Column { kTime, kHost, kProgram, kYear, kSurname, kStatus, kAsked, kCorrect, kPercent, kMark,
              kDidactics, kMethodology, kTechnology, kAnswers, kTicket };

struct Outcome {
  int exit_code = -1;
  std::string out;  // standard output, and standard error too when asked to join them
  std::string err;
};

using Env = std::map<std::string, std::string>;

// Runs a program with `input` on standard input. The environment is the
// test's own with UROK_RESULTS and the state folder taken from `env` only.
Outcome RunProgram(const std::string& program, const std::string& input, const Env& env, bool join_err = false) {
  urok::testing::ProcessOptions options{.program = std::string(UROK_BIN_DIR) + "/" + program,
                                  .env = {{"UROK_RESULTS", std::nullopt},
                                          {"UROK_SHOTS", std::nullopt},
                                          {"UROK_TEXT", "dump"},
                                          {"UROK_FAST", "1"},
                                          {"UROK_AUDIO", "off"},
                                          {"UROK_GRAPHICS", "png"}},
                                  .err_to_out = join_err,
                                  .input = input};
  for (const auto& [name, value] : env) options.env.emplace_back(name, value);
  const urok::testing::ProcessResult r = urok::testing::RunProcess(options);
  return {.exit_code = r.exit_code, .out = r.out, .err = r.err};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  return input;
}

using urok::testing::ScreenRow;

// The words of a screen row.
std::vector<std::string> Words(const std::string& row) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < row.size()) {
    const std::size_t start = row.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    const std::size_t end = row.find(' ', start);
    words.push_back(row.substr(start, end - start));
    i = end == std::string::npos ? row.size() : end;
  }
  return words;
}

// The data rows of a journal, after checking its start: BOM and header.
std::vector<Row> Records(const std::string& path) {
  const std::string data = ReadWholeFile(path);
  EXPECT_EQ(data.substr(0, kBom.size() + kHeader.size() + 2),
            std::string(kBom) + std::string(kHeader) + "\r\n");
  if (data.size() < kBom.size()) return {};
  auto rows = ParseCsv(std::string_view(data).substr(kBom.size()));
  if (!rows.empty()) rows.erase(rows.begin());
  for (const Row& row : rows) EXPECT_EQ(row.size(), 16u);
  return rows;
}

std::string Host() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

::testing::AssertionResult IsTimestamp(const std::string& text) {
  static const std::regex kForm(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  if (!std::regex_match(text, kForm)) return ::testing::AssertionFailure() << "not a timestamp: " << text;
  // Today, give or take a day for a run across midnight or a time zone.
  const std::time_t now = std::time(nullptr);
  char today[16], yesterday[16];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
  const std::time_t before = now - 86400;
  localtime_r(&before, &tm);
  std::strftime(yesterday, sizeof yesterday, "%Y-%m-%d", &tm);
  if (text.compare(0, 10, today) != 0 && text.compare(0, 10, yesterday) != 0) {
    return ::testing::AssertionFailure() << "not today: " << text;
  }
  return ::testing::AssertionSuccess();
}

// The mark the result screen's grade line names: "Оцiнка -   8 балiв" is 8,
// "Оцiнка - Не атестовано" is 0.
std::string MarkShown(const std::string& grade_row) {
  const auto words = Words(grade_row);
  if (words.size() >= 3 && words[2] == "Не") return "0";
  return words.size() >= 3 ? words[2] : "?";
}

struct InformaticsCase {
  const char* program;
  const char* year;
  std::string surname;  // as typed, UTF-8
  // The answer typed to question i (0-based).
  std::string (*answer)(int i);
};

TEST(ProgramsJournal, InformaticsRunsRecordEveryField) {
  const InformaticsCase kCases[] = {
      {"infotest_a", "2004-2005", "Шевченко Тарас", [](int i) {
         return i % 7 == 3 ? std::string("два") : std::to_string(i % 4 + 1);
       }},
      {"infotest_b", "2004-2005", "Petrenko", [](int) { return std::string("2"); }},
      {"infotest_c", "2004-2005", "", [](int) { return std::string("x"); }},
      {"infotest_d", "2004-2005", "Коваль, \"Іра\"", [](int i) {
         return std::to_string(i % 3 + 1);
       }},
      {"infotest_e", "2004-2005", "Їжакевич", [](int i) { return std::to_string(-i); }},
      {"infotest_2002", "2002-2003", "Бондар", [](int) { return std::string("3"); }},
  };
  for (const InformaticsCase& c : kCases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    const Edition& edition = editions::EditionOf(c.program);
    std::vector<std::string> lines = {c.surname, ""};
    std::string answers;
    int correct = 0;
    for (std::size_t i = 0; i < edition.ask_order.size(); ++i) {
      const std::string typed = c.answer(static_cast<int>(i));
      lines.push_back(typed);
      const QuestionRecord& record = *edition.ask_order[i];
      const bool number = typed.find_first_not_of("-0123456789") == std::string::npos;
      const bool right = number && typed == std::to_string(record.correct);
      correct += right;
      if (i > 0) answers += ';';
      answers += record.id;
      answers += ':';
      if (number) answers += typed;
      answers += right ? ":1" : ":0";
    }
    lines.push_back("");
    const Outcome o = RunProgram(c.program, Lines(lines), {{"UROK_RESULTS", dir / "results.csv"}});
    ASSERT_EQ(o.exit_code, 0);
    const auto rows = Records(dir / "results.csv");
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_TRUE(IsTimestamp(r[kTime]));
    EXPECT_EQ(r[kHost], Host());
    EXPECT_EQ(r[kProgram], c.program);
    EXPECT_EQ(r[kYear], c.year);
    // The typed Cyrillic і comes back as the Latin i the screens use.
    EXPECT_EQ(r[kSurname], cp866::ToUtf8(cp866::FromUtf8(c.surname)));
    EXPECT_EQ(r[kStatus], "completed");
    EXPECT_EQ(r[kAsked], "36");
    EXPECT_EQ(r[kCorrect], std::to_string(correct));
    // Count, percentage and mark exactly as the result screen shows them.
    const auto shown = Words(ScreenRow(o.out, 9));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(r[kCorrect], shown[shown.size() - 3]);
    EXPECT_EQ(r[kPercent], shown[shown.size() - 2]);
    EXPECT_EQ(r[kMark], MarkShown(ScreenRow(o.out, 13)));
    EXPECT_EQ(r[kDidactics] + r[kMethodology] + r[kTechnology] + r[kTicket], "");
    EXPECT_EQ(r[kAnswers], answers);
  }
}

TEST(ProgramsJournal, VariantIdsAndARecordAskedTwice) {
  TempDir dir;
  const std::string path = dir / "results.csv";
  RunProgram("infotest_e", Lines(std::vector<std::string>(39, "1")), {{"UROK_RESULTS", path}});
  RunProgram("infotest_d", Lines(std::vector<std::string>(39, "1")), {{"UROK_RESULTS", path}});
  RunProgram("infotest_2002", Lines(std::vector<std::string>(39, "1")), {{"UROK_RESULTS", path}});
  const auto rows = Records(path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0][kAnswers].find("B35:1:1;B36:1:0;B36:1:0"), std::string::npos) << rows[0][kAnswers];
  EXPECT_EQ(rows[0][kAnswers].find("B28"), std::string::npos);
  EXPECT_NE(rows[1][kAnswers].find("B16-d:1:0"), std::string::npos);
  EXPECT_NE(rows[1][kAnswers].find("B18-d:1:0"), std::string::npos);
  for (const char* id : {"B11-2002", "B18-2002", "B19-2002", "B21-2002", "B22-2002", "B23-2002", "B24-2002", "B26-2002"}) {
    EXPECT_NE(rows[2][kAnswers].find(std::string(id) + ":1:"), std::string::npos) << id;
  }
}

TEST(ProgramsJournal, PedtestRecordsTotalAndNotionPercentages) {
  TempDir dir;
  const CategoryEdition edition = pedagogy::Pedtest();
  std::vector<std::string> lines = {""};
  std::string answers;
  for (std::size_t i = 0; i < edition.ask_order.size(); ++i) {
    const std::string typed = i % 3 == 0 ? "1" : (i % 3 == 1 ? "2" : "");
    lines.push_back(typed.empty() ? "-" : typed);
    const auto& record = *edition.ask_order[i];
    const bool right = typed == std::to_string(record.correct);
    if (i > 0) answers += ';';
    answers += record.id;
    answers += ':';
    answers += typed;
    answers += right ? ":1" : ":0";
  }
  lines.push_back("");
  const Outcome o = RunProgram("pedtest", Lines(lines), {{"UROK_RESULTS", dir / "results.csv"}});
  ASSERT_EQ(o.exit_code, 0);
  const auto rows = Records(dir / "results.csv");
  ASSERT_EQ(rows.size(), 1u);
  const Row& r = rows[0];
  EXPECT_TRUE(IsTimestamp(r[kTime]));
  EXPECT_EQ(r[kHost], Host());
  EXPECT_EQ(r[kProgram], "pedtest");
  EXPECT_EQ(r[kYear] + r[kSurname] + r[kMark] + r[kTicket], "");
  EXPECT_EQ(r[kStatus], "completed");
  EXPECT_EQ(r[kAsked], "21");
  const auto total = Words(ScreenRow(o.out, 9));
  ASSERT_GE(total.size(), 3u);
  EXPECT_EQ(r[kCorrect], total[total.size() - 3]);
  EXPECT_EQ(r[kPercent], total[total.size() - 2]);
  const int notion_columns[] = {kDidactics, kMethodology, kTechnology};
  for (int n = 0; n < 3; ++n) {
    const auto shown = Words(ScreenRow(o.out, 11 + n));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(r[static_cast<std::size_t>(notion_columns[n])], shown[shown.size() - 2]) << n;
  }
  EXPECT_EQ(r[kAnswers], answers);
}

TEST(ProgramsJournal, TicketdrawRecordsEachTicketDrawn) {
  TempDir dir;
  // Two title screens, then two pupils; the second says no.
  const std::string input = Lines({"", "", "Петренко, Іван", "", "", "Y", "=cmd|' /C calc'!A0", "", "", "N"});
  const Outcome o = RunProgram("ticketdraw", input, {{"UROK_RESULTS", dir / "results.csv"}, {"UROK_SEED", "1234"}});
  ASSERT_EQ(o.exit_code, 0);
  const auto rows = Records(dir / "results.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][kSurname], "Петренко, Iван");
  EXPECT_EQ(rows[1][kSurname], "'=cmd|' /C calc'!A0");
  for (const Row& r : rows) {
    EXPECT_TRUE(IsTimestamp(r[kTime]));
    EXPECT_EQ(r[kHost], Host());
    EXPECT_EQ(r[kProgram], "ticketdraw");
    EXPECT_EQ(r[kStatus], "completed");
    const std::string empty = r[kYear] + r[kAsked] + r[kCorrect] + r[kPercent] + r[kMark] + r[kDidactics] +
                              r[kMethodology] + r[kTechnology] + r[kAnswers];
    EXPECT_EQ(empty, "");
    ASSERT_FALSE(r[kTicket].empty());
    const int ticket = std::stoi(r[kTicket]);
    EXPECT_GE(ticket, 0);
    EXPECT_LE(ticket, 20);
  }
  // The last ticket is the number left on the screen, columns 50-51 of row 10.
  const std::string row = cp866::FromUtf8(ScreenRow(o.out, 10));
  ASSERT_GE(row.size(), 51u);
  EXPECT_EQ(std::stoi(row.substr(49, 2)), std::stoi(rows[1][kTicket]));
}

// Runs that end early: the record says interrupted and holds the counts of the
// moment, the question on the screen counted as asked.
TEST(ProgramsJournal, ARunEndedEarlyIsRecordedAsInterrupted) {
  struct Case {
    const char* name;
    const char* program;
    std::string input;
    int exit_code;
    const char* asked;
    const char* correct;
    const char* percent;
    const char* mark;
    std::size_t answers;
  };
  const std::string ctrl_c = "\x03";
  // infotest_a asks B10 (2), B20 (2), B30 (2), B05 (3), B15 (1) first.
  const Case kCases[] = {
      {"input ends at question 6", "infotest_a", Lines({"Koval", "", "2", "2", "1", "3", "1"}), 2, "6", "4", "66.67", "2", 5},
      {"Ctrl-C at question 4", "infotest_a", Lines({"Koval", "", "2", "2", "1"}) + ctrl_c + "\n", 255, "4", "2", "50.00", "1", 3},
      {"Ctrl-C on the title page", "infotest_a", Lines({"Koval"}) + ctrl_c + "\n", 255, "0", "0", "", "", 0},
      {"Ctrl-C typed with an answer", "infotest_b", Lines({"Koval", ""}) + "1 " + ctrl_c + "\n", 255, "1", "0", "", "", 0},
      {"pedtest input ends at question 3", "pedtest", Lines({"", "2", "1"}), 2, "3", "1", "4.76", "", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome o = RunProgram(c.program, c.input, {{"UROK_RESULTS", dir / "results.csv"}});
    EXPECT_EQ(o.exit_code, c.exit_code);
    const auto rows = Records(dir / "results.csv");
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_EQ(r[kStatus], "interrupted");
    EXPECT_EQ(r[kAsked], c.asked);
    EXPECT_EQ(r[kCorrect], c.correct);
    if (std::string(c.name) != "Ctrl-C typed with an answer") {
      EXPECT_EQ(r[kPercent], c.percent);
      EXPECT_EQ(r[kMark], c.mark);
    }
    const std::size_t items = r[kAnswers].empty() ? 0 : std::count(r[kAnswers].begin(), r[kAnswers].end(), ';') + 1u;
    EXPECT_EQ(items, c.answers) << r[kAnswers];
    EXPECT_EQ(r[kSurname], std::string(c.program) == "pedtest" ? "" : "Koval");
  }
}

TEST(ProgramsJournal, NoAttemptBeforeTheSurnameIsTyped) {
  TempDir dir;
  RunProgram("infotest_a", "", {{"UROK_RESULTS", dir / "results.csv"}});
  RunProgram("infotest_a", "\x03\n", {{"UROK_RESULTS", dir / "results.csv"}});
  struct stat st {};
  EXPECT_NE(::stat((dir / "results.csv").c_str(), &st), 0);
}

TEST(ProgramsJournal, ACompletedRunIsNotRecordedAgainWhenEndedOnItsResultScreen) {
  TempDir dir;
  std::vector<std::string> lines(38, "2");
  const Outcome o = RunProgram("infotest_a", Lines(lines) + "\x03\n", {{"UROK_RESULTS", dir / "results.csv"}});
  EXPECT_EQ(o.exit_code, 255);
  const auto rows = Records(dir / "results.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kStatus], "completed");
  EXPECT_EQ(rows[0][kAsked], "36");
}

// Surnames meant to break the file or run in a spreadsheet come back as the
// text typed, with an apostrophe in front of a formula.
TEST(ProgramsJournal, HostileSurnamesComeBackAsTyped) {
  std::string longest;
  while (longest.size() < 126 * 2) longest += "Ж";  // 126 characters, the longest typed line
  std::string long_latin(126, 'W');
  struct Case {
    std::string typed;
    std::string recorded;
  };
  const Case kCases[] = {
      {"O\"Brien \"Jr\"", "O\"Brien \"Jr\""},
      {"Petrenko, Ivan, 7-A", "Petrenko, Ivan, 7-A"},
      {"=HYPERLINK(\"http://evil\",\"x\")", "'=HYPERLINK(\"http://evil\",\"x\")"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(1)", "'@SUM(1)"},
      {"\"=1\",\"=2\"", "\"=1\",\"=2\""},
      {"  Бондар  ", "  Бондар  "},
      {longest, longest},
      {long_latin, long_latin},
      {long_latin + "ZZZ", long_latin},  // the line editor takes 126 characters
  };
  TempDir dir;
  const std::string path = dir / "results.csv";
  for (const Case& c : kCases) {
    std::vector<std::string> lines(38, "1");
    lines[0] = c.typed;
    lines.push_back("");
    EXPECT_EQ(RunProgram("infotest_c", Lines(lines), {{"UROK_RESULTS", path}}).exit_code, 0) << c.typed;
  }
  const auto rows = Records(path);
  ASSERT_EQ(rows.size(), std::size(kCases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][kSurname], kCases[i].recorded);
    EXPECT_EQ(rows[i][kProgram], "infotest_c");
    EXPECT_EQ(rows[i][kAsked], "36");
  }
}

// The journal out of reach: the pupil's run is the same, the record waits in
// the spool, one message follows the screen, and the next run that reaches
// the journal brings the record along.
TEST(ProgramsJournal, AnUnreachableJournalSpoolsAndTheNextRunMovesIt) {
  TempDir dir;
  const std::string state = dir / "state";
  const std::string spool = state + "/urok/results-spool.csv";
  const std::string unreachable = dir / "share/results.csv";
  const std::string input = Lines(std::vector<std::string>(39, "2"));
  const Outcome plain = RunProgram("infotest_a", input, {});
  const Outcome o = RunProgram("infotest_a", input, {{"UROK_RESULTS", unreachable}, {"XDG_STATE_HOME", state}}, true);
  EXPECT_EQ(o.exit_code, 0);
  // The screen first, whole and unchanged, then the message, once.
  ASSERT_GT(o.out.size(), plain.out.size());
  EXPECT_EQ(o.out.substr(0, plain.out.size()), plain.out);
  const std::string message = o.out.substr(plain.out.size());
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find(unreachable), std::string::npos) << message;
  EXPECT_NE(message.find(spool), std::string::npos) << message;
  const auto spooled = ParseCsv(ReadWholeFile(spool));
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_EQ(spooled[0][kStatus], "completed");
  EXPECT_EQ(spooled[0][kAsked], "36");

  // A later run, another program, the share back.
  ASSERT_EQ(::mkdir((dir / "share").c_str(), 0755), 0);
  const Outcome next = RunProgram("pedtest", Lines(std::vector<std::string>(23, "1")),
                           {{"UROK_RESULTS", unreachable}, {"XDG_STATE_HOME", state}});
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(next.err, "");
  const auto rows = Records(unreachable);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], spooled[0]);
  EXPECT_EQ(rows[1][kProgram], "pedtest");
  EXPECT_EQ(ReadWholeFile(spool), "");
}

// The share goes away while a pupil is half-way through the test.
TEST(ProgramsJournal, AJournalThatVanishesMidRunSpools) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "share").c_str(), 0755), 0);
  const std::string path = dir / "share/results.csv";
  WriteWholeFile(path, std::string(kBom) + std::string(kHeader) + "\r\n");
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const std::string binary = std::string(UROK_BIN_DIR) + "/infotest_b";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("UROK_TEXT", "dump", 1);
    ::setenv("UROK_FAST", "1", 1);
    ::setenv("UROK_RESULTS", path.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  const std::string first = Lines(std::vector<std::string>(20, "2"));
  ASSERT_EQ(::write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_EQ(::rename((dir / "share").c_str(), (dir / "share-gone").c_str()), 0);
  const std::string rest = Lines(std::vector<std::string>(19, "2"));
  ASSERT_EQ(::write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Records(dir / "share-gone/results.csv").size(), 0u);
  const auto spooled = ParseCsv(ReadWholeFile(dir / "state/urok/results-spool.csv"));
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_EQ(spooled[0][kProgram], "infotest_b");
  EXPECT_EQ(spooled[0][kAsked], "36");
}

bool EmptyFolder(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  int entries = 0;
  while (const dirent* e = ::readdir(d)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  ::closedir(d);
  return entries == 0;
}

// Without UROK_RESULTS nothing is written anywhere: no journal, no spool, no
// state folder, whatever the run does.
TEST(ProgramsJournal, WithoutUrokResultsNothingIsWritten) {
  TempDir home;
  const Env env = {{"HOME", home.path()}, {"XDG_STATE_HOME", home / "state"}};
  RunProgram("infotest_a", Lines(std::vector<std::string>(39, "1")), env);
  RunProgram("infotest_a", Lines({"Koval", "", "1"}), env);
  RunProgram("infotest_a", Lines({"Koval", "", "1"}) + "\x03\n", env);
  RunProgram("pedtest", Lines(std::vector<std::string>(23, "1")), env);
  RunProgram("ticketdraw", Lines({"", "", "Ivan", "", "", "N"}), env);
  RunProgram("infotest_a", Lines(std::vector<std::string>(39, "1")), {{"HOME", home.path()}, {"UROK_RESULTS", ""}});
  EXPECT_TRUE(EmptyFolder(home.path()));
}

// Waits until the program has reached its `count`-th keyboard wait, which the
// shots folder counts (each text shot is a .txt file, with a picture beside
// it), reading away meanwhile whatever it writes to `drain_fd` (a terminal's
// master side; -1 for none). False after a minute without it.
bool WaitForTextShots(const std::string& folder, int count, int drain_fd) {
  if (drain_fd >= 0) fcntl(drain_fd, F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    char buffer[4096];
    while (drain_fd >= 0 && ::read(drain_fd, buffer, sizeof buffer) > 0) {
    }
    DIR* d = ::opendir(folder.c_str());
    int n = 0;
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
      n += std::string_view(e->d_name).ends_with("-text.txt") ? 1 : 0;
    }
    if (d) ::closedir(d);
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits at most a minute for the process to end, reading away its output on
// `drain_fd` meanwhile; kills it if it does not. Its wait status.
int WaitForEnd(pid_t pid, int drain_fd) {
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    char buffer[4096];
    while (drain_fd >= 0 && ::read(drain_fd, buffer, sizeof buffer) > 0) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// SIGTERM in a real terminal ends the program through the ordinary way out:
// the attempt is recorded as interrupted with the counts of that moment.
TEST(ProgramsJournal, SigtermInATerminalRecordsTheAttemptAsInterrupted) {
  TempDir dir;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("UROK_TEXT", "terminal", 1);
    ::setenv("UROK_FAST", "1", 1);
    ::setenv("UROK_AUDIO", "off", 1);
    ::setenv("UROK_SHOTS", (dir / "shots").c_str(), 1);
    ::setenv("UROK_RESULTS", (dir / "results.csv").c_str(), 1);
    const std::string binary = std::string(UROK_BIN_DIR) + "/infotest_a";
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::mkdir((dir / "shots").c_str(), 0755);
  const auto wait_for_shots = [&](int count) { return WaitForTextShots(dir / "shots", count, master); };
  const auto type = [&](std::string_view keys) {
    ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  };
  ASSERT_TRUE(wait_for_shots(1));  // surname prompt
  type("Koval\r");
  ASSERT_TRUE(wait_for_shots(2));  // title page
  type("\r");
  ASSERT_TRUE(wait_for_shots(3));  // question 1
  type("2\r");
  ASSERT_TRUE(wait_for_shots(4));  // question 2
  type("5\r");
  ASSERT_TRUE(wait_for_shots(5));  // question 3, waiting
  ::kill(pid, SIGTERM);
  const int status = WaitForEnd(pid, master);
  ::close(master);
  // The terminal is restored, the record written, then the program ends by
  // the signal itself.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const auto rows = Records(dir / "results.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kStatus], "interrupted");
  EXPECT_EQ(rows[0][kSurname], "Koval");
  EXPECT_EQ(rows[0][kAsked], "3");
  EXPECT_EQ(rows[0][kCorrect], "1");
  EXPECT_EQ(rows[0][kAnswers], "B10:2:1;B20:5:0");
}


// The headless display ends the same way on a signal from outside: the
// attempt is recorded as interrupted, then the process ends by the signal.
// Chosen by UROK_TEXT=dump with lines piped in, or by a terminal that cannot
// place the cursor (TERM=dumb) with the lines typed in its own line mode.
struct DumpSignalCase {
  int signo;
  const char* signal_name;
  bool term_dumb;
};

class DumpSignal : public ::testing::TestWithParam<DumpSignalCase> {};

TEST_P(DumpSignal, RecordsTheAttemptAsInterruptedAndEndsByTheSignal) {
  const DumpSignalCase& c = GetParam();
  ::signal(SIGPIPE, SIG_IGN);  // typing to a program that is gone fails, and no more
  TempDir dir;
  ::mkdir((dir / "shots").c_str(), 0755);
  const auto environment = [&] {
    ::unsetenv("UROK_GRAPHICS");
    ::setenv("UROK_FAST", "1", 1);
    ::setenv("UROK_AUDIO", "off", 1);
    ::setenv("UROK_SHOTS", (dir / "shots").c_str(), 1);
    ::setenv("UROK_RESULTS", (dir / "results.csv").c_str(), 1);
  };
  const std::string binary = std::string(UROK_BIN_DIR) + "/infotest_a";
  int keys = -1;   // where the lines are typed: the pipe, or the terminal
  int drain = -1;  // the terminal, whose output is read away
  pid_t pid = -1;
  if (c.term_dumb) {
    pid = ::forkpty(&keys, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      environment();
      ::unsetenv("UROK_TEXT");
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("TERM", "dumb", 1);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    drain = keys;
  } else {
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      environment();
      ::setenv("UROK_TEXT", "dump", 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(in[0], 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(in[1]);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    keys = in[1];  // kept open: the program waits for more
  }
  const auto type = [&](std::string_view line) {
    EXPECT_EQ(::write(keys, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  // Surname, title page, question 1 answered right; killed at question 2.
  bool reached = WaitForTextShots(dir / "shots", 1, drain);
  if (reached) type("Koval\n");
  reached = reached && WaitForTextShots(dir / "shots", 2, drain);
  if (reached) type("\n");
  reached = reached && WaitForTextShots(dir / "shots", 3, drain);
  if (reached) type("2\n");
  reached = reached && WaitForTextShots(dir / "shots", 4, drain);
  ::kill(pid, reached ? c.signo : SIGKILL);
  const int status = WaitForEnd(pid, drain);
  ::close(keys);
  ASSERT_TRUE(reached) << "the program did not reach question 2";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signo) << "wait status " << status;
  const auto rows = Records(dir / "results.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kStatus], "interrupted");
  EXPECT_EQ(rows[0][kSurname], "Koval");
  EXPECT_EQ(rows[0][kAsked], "2");
  EXPECT_EQ(rows[0][kCorrect], "1");
  EXPECT_EQ(rows[0][kAnswers], "B10:2:1");
}

std::vector<DumpSignalCase> DumpSignalCases() {
  std::vector<DumpSignalCase> cases;
  for (const bool term_dumb : {false, true}) {
    cases.push_back({SIGTERM, "SIGTERM", term_dumb});
    cases.push_back({SIGHUP, "SIGHUP", term_dumb});
    cases.push_back({SIGQUIT, "SIGQUIT", term_dumb});
    cases.push_back({SIGUSR1, "SIGUSR1", term_dumb});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, DumpSignal, ::testing::ValuesIn(DumpSignalCases()),
                         [](const ::testing::TestParamInfo<DumpSignalCase>& param_info) {
                           return std::string(param_info.param.signal_name) +
                                  (param_info.param.term_dumb ? "_TermDumb" : "_UrokTextDump");
                         });

}  // namespace
}  // namespace urok::journal
