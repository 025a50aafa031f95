// The real programs on the headless display with standard streams that are
// closed, full or endless: input that cannot be read is the end of input (exit
// 2), output that cannot be written is reported (exit 74), and a line of any
// length is read with memory that does not grow with it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/process.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string Binary(const char* program) { return std::string(UROK_BIN_DIR) + "/" + program; }

using urok::testing::ChildStream;
using Stream = ChildStream;
const Stream kClosed = urok::testing::ClosedStream();
Stream File(std::string path) { return urok::testing::FileStream(std::move(path)); }
const Stream kPipe = urok::testing::PipeStream();

struct Outcome {
  int exit_code = -1;
  int signal = 0;
  bool hung = false;
  long peak_rss_kb = 0;
  std::string out;  // standard output when it was a pipe
  std::string err;
};

struct RunSpec {
  const char* program = "infotest_a";
  Stream in = kPipe;
  Stream out = kPipe;
  std::string input{};          // written into an input pipe, then its end
  // Written first, instead of being held: `repeat` times `piece` (the child's
  // peak memory counts what the parent holds when it forks).
  std::string piece{};
  std::size_t repeat = 0;
  std::vector<std::pair<const char*, const char*>> env{};
  rlim_t address_space = 0;     // a cap on the child's memory, 0 for none
};

// Starts the program on the headless display, feeds its input, collects its
// output and standard error, and waits for its end; one still running after a
// generous time counts as hung and is killed.
Outcome Start(const RunSpec& run) {
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it read all its input
  urok::testing::ProcessOptions options{.program = Binary(run.program),
                                  .env = {{"UROK_TEXT", "dump"},
                                          {"UROK_FAST", "1"},
                                          {"UROK_AUDIO", "off"},
                                          {"UROK_GRAPHICS", "png"},
                                          {"UROK_SHOTS", std::nullopt}},
                                  .in = run.in,
                                  .out = run.out,
                                  .input = run.input,
                                  .piece = run.piece,
                                  .repeat = run.repeat,
                                  .address_space = run.address_space};
  for (const auto& [name, value] : run.env) options.env.emplace_back(name, value);
  const urok::testing::ProcessResult r = urok::testing::RunProcess(options);
  return {.exit_code = r.exit_code, .signal = r.signal, .hung = r.hung(), .peak_rss_kb = r.peak_rss_kb,
          .out = r.out, .err = r.err};
}

// A whole run of infotest_a: surname, title page, 36 answers, the last Enter.
std::string WholeScript(const std::string& surname_line = "Petrenko") {
  std::string s = surname_line + "\n\n";
  for (int i = 0; i < 36; ++i) s += "2\n";
  return s + "\n";
}

// A whole run of pedtest: title page, 21 answers, the last Enter.
std::string PedtestScript() {
  std::string s = "\n";
  for (int i = 0; i < 21; ++i) s += "1\n";
  return s + "\n";
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char kInputEnded[] = "the input ended";
const char kOutputFailed[] = "writing to standard output failed";

TEST(Streams, AClosedStandardInputIsTheEndOfInput) {
  std::vector<const char*> programs = {"infotest_a", "pedtest"};
#ifdef UROK_HAVE_TICKETDRAW
  programs.push_back("ticketdraw");
#endif
  for (const char* program : programs) {
    const Outcome o = Start({.program = program, .in = kClosed});
    EXPECT_FALSE(o.hung) << program;
    EXPECT_EQ(o.exit_code, 2) << program;
    EXPECT_TRUE(Has(o.err, kInputEnded)) << program << ": " << o.err;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 25) << program;
  }
}

TEST(Streams, AClosedStandardInputIsNotTakenByTheShots) {
  // The text shot is the first file opened: it must not become the input.
  const auto dir = std::filesystem::temp_directory_path() / ("urok_streams_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string shots = dir.string();
  const Outcome o = Start({.in = kClosed, .env = {{"UROK_SHOTS", shots.c_str()}}});
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_TRUE(std::filesystem::exists(dir / "001-text.txt"));
  std::filesystem::remove_all(dir);
}

TEST(Streams, AnOutputThatCannotBeWrittenIsReported) {
  const struct {
    const char* name;
    const char* program;
    Stream out;
    std::string input;
    int code;
  } cases[] = {
      {"full, whole run", "infotest_a", File("/dev/full"), WholeScript(), 74},
      {"closed, whole run", "infotest_a", kClosed, WholeScript(), 74},
      {"full, input ended", "infotest_a", File("/dev/full"), "Petrenko\n", 74},
      {"full, Ctrl-C keeps 255", "infotest_a", File("/dev/full"), "Petrenko\n\n1\n\x03\n", 255},
      {"full, pedtest", "pedtest", File("/dev/full"), PedtestScript(), 74},
      {"writable, whole run", "infotest_a", File("/dev/null"), WholeScript(), 0},
  };
  for (const auto& c : cases) {
    const Outcome o = Start({.program = c.program, .out = c.out, .input = c.input});
    EXPECT_FALSE(o.hung) << c.name;
    EXPECT_EQ(o.exit_code, c.code) << c.name << ": " << o.err;
    EXPECT_EQ(Has(o.err, kOutputFailed), c.code != 0) << c.name << ": " << o.err;
  }
}

TEST(Streams, AVeryLongLineIsReadWithBoundedMemory) {
  // A surname of 50 MB, then Esc erasing it and the real surname (Esc then a
  // letter that starts no sequence, as Esc P would). Read whole,
  // the line would need hundreds of MB; streamed through the line editor it
  // needs about what a run with a short surname needs. The sanitizers make
  // each byte slower, so they get a shorter line, and their quarantine of
  // freed memory is turned off: it would fill up with the small buffers of
  // each read and hide what the program itself keeps.
  const std::size_t size = (kSanitized ? 8u : 50u) << 20;
  std::string asan_options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asan_options += ":quarantine_size_mb=0";
  RunSpec run{.input = WholeScript("\x1bKovalenko"), .env = {{"ASAN_OPTIONS", asan_options.c_str()}}};
  const Outcome usual = Start(run);
  ASSERT_EQ(usual.exit_code, 0) << usual.err;

  run.piece = std::string(1 << 16, 'A');
  run.repeat = size >> 16;
  if (!kSanitized) run.address_space = rlim_t{256} << 20;  // the sanitizers reserve far more
  const Outcome o = Start(run);
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "Kovalenko"));
  EXPECT_FALSE(Has(o.out, "AAAA"));
  EXPECT_LT(o.peak_rss_kb, usual.peak_rss_kb + static_cast<long>(size >> 10) / 4)
      << "peak RSS " << o.peak_rss_kb << " kB against " << usual.peak_rss_kb << " kB with a short surname";
}

}  // namespace
