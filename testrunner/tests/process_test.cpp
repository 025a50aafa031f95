// The seven test programs as processes on the headless display: typed lines on
// standard input, the last screen on standard output. Whatever comes in, a
// program ends by itself with 0 (finished), 2 (input ended while it waited) or
// 255 (Ctrl-C typed), and prints a clean 25-line screen.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codepage/cp866.h"
#include "testing/printed_screen.h"
#include "testing/process.h"

namespace {

// Each test joins its typed lines with Lines, hands them to RunProgram and judges the Outcome by
// exit code and printed screen. The programs listed here read a surname first, so the Ctrl-C test,
// whose fixed lines begin with one, runs over this list and leaves out pedtest.
const char* const kInfotests[] = {"infotest_a", "infotest_b", "infotest_c",
                                  "infotest_d", "infotest_e", "infotest_2002"};
const char* const kAllPrograms[] = {"infotest_a", "infotest_b", "infotest_c", "infotest_d",
                                    "infotest_e", "infotest_2002", "pedtest"};

// Lines a complete run takes: surname, title page, 36 answers, last Enter;
// pedtest has no surname and 21 questions.
int LinesNeeded(std::string_view program) { return program == "pedtest" ? 23 : 39; }

// The default -1 is none of the codes the tests accept, so an Outcome nobody filled in fails.
struct Outcome {
  int exit_code = -1;
  int signal = 0;
  bool hung = false;
  std::string out;
};

// Runs a program with `input` as its standard input, on the dump display
// without delays. A program still running after a generous time counts as hung
// and is killed.
Outcome RunProgram(const std::string& program, const std::string& input) {
  const urok::testing::ProcessResult r = urok::testing::RunProcess(
      {.program = std::string(UROK_BIN_DIR) + "/" + program,
       .env = {{"UROK_TEXT", "dump"}, {"UROK_FAST", "1"}, {"UROK_AUDIO", "off"}, {"UROK_SHOTS", std::nullopt}},
       .err = urok::testing::NullStream(),
       .input = input});
  return {.exit_code = r.exit_code, .signal = r.signal, .hung = r.hung(), .out = r.out};
}

std::string Lines(const std::vector<std::string>& lines) {
  // The last entry gets its line feed too, so n entries make n finished lines; an empty entry is a
  // bare Enter, and an empty list is input that ends at once.
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  return input;
}

// 25 lines of printable UTF-8: no control byte but the line feeds.
::testing::AssertionResult CleanScreen(const std::string& out) {
  int lines = 0;
  // The header has no step: a line feed moves i by one, and DecodeUtf8 has to move it past the
  // character it reads, or the loop would not end.
  for (std::size_t i = 0; i < out.size();) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == '\n') {
      ++lines;
      ++i;
      continue;
    }
    // The raw byte is enough here, because every byte of a multi-byte UTF-8 character is 0x80 or
    // higher.
    if (byte < 0x20 || byte == 0x7F) return ::testing::AssertionFailure() << "control byte " << int{byte} << " at " << i;
    const auto cp = urok::cp866::DecodeUtf8(out, i);
    if (!cp) return ::testing::AssertionFailure() << "malformed UTF-8 near " << i;
    // C1 controls show only after decoding: the bytes C2 85, for example, are well-formed UTF-8
    // for U+0085.
    if (*cp >= 0x80 && *cp < 0xA0) return ::testing::AssertionFailure() << "C1 control at " << i;
  }
  // Counting line feeds alone would let text after the 25th pass, so the last byte must be one as
  // well.
  if (lines != 25 || (!out.empty() && out.back() != '\n')) {
    return ::testing::AssertionFailure() << lines << " lines";
  }
  return ::testing::AssertionSuccess();
}

using urok::testing::ScreenRow;

TEST(Programs, CompleteRunsEndOnTheResultScreenWithCode0) {
  // The percentages follow from the questions asked: 15 of 36 is 41.67, 10 of 36 is 27.78, and
  // pedtest's 7 of 21 is 33.33.
  const struct {
    const char* program;
    std::string answer;
    const char* correct_row;  // row 9, from the count on
  } cases[] = {
      {"infotest_a", "2", " 15      41.67 %"},    {"infotest_b", "2", " 15      41.67 %"},
      {"infotest_c", "2", " 15      41.67 %"},    {"infotest_d", "2", " 15      41.67 %"},
      {"infotest_e", "3", " 10      27.78 %"},    {"infotest_2002", "3", " 10      27.78 %"},
      {"pedtest", "1", "  7      33.33 %"},
  };
  for (const auto& c : cases) {
    // Takes off the lines that are not answers: 39 - 3 = 36, or 23 - 2 = 21 for pedtest. The
    // std::string makes this compare text; two char pointers would compare addresses.
    const int answers = LinesNeeded(c.program) - (c.program == std::string("pedtest") ? 2 : 3);
    std::vector<std::string> lines;
    if (c.program != std::string("pedtest")) lines.push_back("Petrenko");
    lines.push_back("");
    for (int i = 0; i < answers; ++i) lines.push_back(c.answer);
    lines.push_back("");
    const Outcome o = RunProgram(c.program, Lines(lines));
    EXPECT_EQ(o.exit_code, 0) << c.program;
    EXPECT_TRUE(CleanScreen(o.out)) << c.program;
    const std::string row = ScreenRow(o.out, 9);
    EXPECT_GE(row.size(), 16u) << c.program;
    // On a shorter row the unsigned subtraction would wrap and substr would throw, ending the test
    // before the remaining programs ran.
    if (row.size() >= 16) {
      EXPECT_EQ(row.substr(row.size() - 16), c.correct_row) << c.program << ": " << row;
    }
  }
}

TEST(Programs, InputEndingAtAnyPointEndsWithCode2AndTheScreen) {
  for (const char* program : kAllPrograms) {
    const int needed = LinesNeeded(program);
    // Both ends count: 0 lines is input that ends at the first prompt, and only the full number
    // (39, or 23 for pedtest) may give code 0.
    for (int given = 0; given <= needed; ++given) {
      const Outcome o = RunProgram(program, Lines(std::vector<std::string>(static_cast<std::size_t>(given), "1")));
      EXPECT_EQ(o.exit_code, given == needed ? 0 : 2) << program << " with " << given << " lines";
      EXPECT_TRUE(CleanScreen(o.out)) << program << " with " << given << " lines";
    }
  }
}

TEST(Programs, ALastLineWithoutLineFeedStillCounts) {
  // 38 finished lines and the unfinished one make the 39 that infotest_c needs; were the last one
  // lost, the code would be 2.
  std::string input = Lines(std::vector<std::string>(38, "1"));
  input += "1";  // the last Enter, typed without a line feed
  const Outcome o = RunProgram("infotest_c", input);
  EXPECT_EQ(o.exit_code, 0);
}

// Inputs no pupil should type; none may crash, hang or garble the screen.
std::vector<std::pair<std::string, std::string>> HostileInputs() {
  std::vector<std::pair<std::string, std::string>> inputs;
  // 45 lines are more than the 39 of the longest run, so a program that takes one answer per line
  // does not run out of input.
  inputs.emplace_back("10 kB lines of letters", Lines(std::vector<std::string>(45, std::string(10240, 'A'))));
  inputs.emplace_back("10 kB lines of digits", Lines(std::vector<std::string>(45, std::string(10240, '2'))));
  inputs.emplace_back("10 kB lines of Cyrillic", Lines(std::vector<std::string>(45, [] {
                        std::string s;
                        while (s.size() < 10240) s += "Ж";
                        return s;
                      }())));
  std::string controls;
  for (int c = 1; c < 32; ++c) {
    // A line feed would split the line, and byte 3 is Ctrl-C, which would end the run early; it
    // has its own case below.
    if (c != '\n' && c != 3) controls += static_cast<char>(c);
  }
  inputs.emplace_back("control characters", Lines(std::vector<std::string>(45, controls + "2" + controls)));
  inputs.emplace_back("Ctrl-C midway", Lines({"Petrenko", "", "1", "2\x03", "3"}));
  // The literal is split before the 2 because a hex escape takes in every hex digit that follows
  // it.
  inputs.emplace_back("escape sequences", Lines(std::vector<std::string>(45, "\x1b[A\x1b[15~\x1bOP\x1b" "2")));
  std::string high;
  // In rising order no lead byte is followed by a continuation byte, so not one of these 128 bytes
  // belongs to a valid character.
  for (int c = 0x80; c < 0x100; ++c) high += static_cast<char>(c);
  inputs.emplace_back("invalid UTF-8", Lines(std::vector<std::string>(45, high)));
  inputs.emplace_back("cut UTF-8", Lines(std::vector<std::string>(45, "2\xD0")));
  std::vector<std::string> lengths;
  // Lengths are the squares 0, 1, 4 and so on up to 44 * 44 = 1936.
  for (int n = 0; n < 45; ++n) lengths.push_back(std::string(static_cast<std::size_t>(n * n), '1'));
  inputs.emplace_back("answers of growing length", Lines(lengths));
  inputs.emplace_back("signs and dollars", Lines(std::vector<std::string>(45, "+ - $ $$ -$ +$F $FFFFFFFF -2147483648 2147483648")));
  inputs.emplace_back("DEL and Backspace", Lines(std::vector<std::string>(45, "\x7f\x7f" "12\x08\x08\x08" "3")));
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. All rounds
  // share one generator: an added or removed draw changes everything after it.
  std::mt19937 random(20240901);
  for (int round = 0; round < 8; ++round) {
    std::string bytes;
    const std::size_t size = 200 + random() % 4000;
    for (std::size_t i = 0; i < size; ++i) {
      const auto b = static_cast<char>(random() % 256);
      // About one byte in 16 becomes a line feed, so the shorter inputs can end before the run
      // does.
      bytes += (random() % 16 == 0) ? '\n' : b;
    }
    inputs.emplace_back("random bytes " + std::to_string(round), bytes);
  }
  return inputs;
}

TEST(Programs, HostileInputNeitherCrashesNorHangs) {
  const auto inputs = HostileInputs();
  for (const char* program : kAllPrograms) {
    for (const auto& [name, input] : inputs) {
      const Outcome o = RunProgram(program, input);
      EXPECT_FALSE(o.hung) << program << ", " << name;
      EXPECT_EQ(o.signal, 0) << program << ", " << name;
      // All three codes are allowed because random bytes may finish the run, stop short of it or
      // contain Ctrl-C.
      EXPECT_TRUE(o.exit_code == 0 || o.exit_code == 2 || o.exit_code == 255)
          << program << ", " << name << ": exit code " << o.exit_code;
      EXPECT_TRUE(CleanScreen(o.out)) << program << ", " << name;
    }
  }
}

TEST(Programs, CtrlCEndsWith255AndShowsIt) {
  for (const char* program : kInfotests) {
    const Outcome o = RunProgram(program, Lines({"Petrenko", "", "1", "2\x03", "3"}));
    EXPECT_EQ(o.exit_code, 255) << program;
    EXPECT_NE(o.out.find("^C"), std::string::npos) << program;
  }
}

}  // namespace
