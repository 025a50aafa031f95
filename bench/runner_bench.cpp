// CPU time of a whole informatics test run as a process (surname, title page,
// 36 answers, result screen, last Enter; headless display, no delays) against
// the start of a C++ hello-world process (iostream), measured the same way.
//
// The time reported is the child's user + system CPU time from wait4, so the
// figures depend little on how busy the machine is with other work. The paired
// benchmark starts the two one after the other in every iteration, so both
// meet the machine in the same state, and reports their ratio.
//
// UROK_RUNNER_PROGRAM=PATH measures another build's infotest_a in the place of
// this build's (a before-and-after comparison).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/process.h"

namespace {

// Lines of a complete run in which every answer is 2.
std::string RunInput() {
  std::string input = "Petrenko\n\n";
  for (int i = 0; i < 36; ++i) input += "2\n";
  return input + "\n";
}

std::string InputFile() {
  static const std::string path = [] {
    char name[] = "/tmp/urok_runner_bench_XXXXXX";
    const int fd = ::mkstemp(name);
    const std::string input = RunInput();
    if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

// Starts `binary` with the run's input on standard input and its output
// discarded; returns the child's CPU time in seconds, or -1 on failure.
double ChildCpuSeconds(const std::string& binary) {
  using namespace urok::testing;
  const ProcessResult r = RunProcess(
      {.program = binary,
       .env = {{"UROK_TEXT", "dump"}, {"UROK_FAST", "1"}, {"UROK_AUDIO", "off"}, {"UROK_SHOTS", std::nullopt}},
       .in = FileStream(InputFile()),
       .out = NullStream(),
       .err = NullStream()});
  return r.finished && r.exit_code == 0 ? r.cpu_seconds : -1;
}

void SpawnAndMeasure(benchmark::State& state, const std::string& binary) {
  for (auto _ : state) {
    const double cpu = ChildCpuSeconds(binary);
    if (cpu < 0) {
      state.SkipWithError(("could not run " + binary).c_str());
      break;
    }
    state.SetIterationTime(cpu);
  }
}

std::string TestProgram() {
  const char* other = std::getenv("UROK_RUNNER_PROGRAM");
  return other != nullptr && *other != '\0' ? other : UROK_BENCH_INFOTEST;
}

void BM_HelloWorldProcess(benchmark::State& state) { SpawnAndMeasure(state, UROK_BENCH_HELLO); }
void BM_WholeTestRunProcess(benchmark::State& state) { SpawnAndMeasure(state, TestProgram()); }

// A hello-world process, then a whole run, in every iteration; the time is
// the run's, the counters give both means and the ratio of their sums.
void BM_WholeTestRunAgainstHello(benchmark::State& state) {
  const std::string program = TestProgram();
  double hello_total = 0;
  double run_total = 0;
  for (auto _ : state) {
    const double hello = ChildCpuSeconds(UROK_BENCH_HELLO);
    const double run = ChildCpuSeconds(program);
    if (hello < 0 || run < 0) {
      state.SkipWithError("could not run the hello-world or the test run");
      break;
    }
    hello_total += hello;
    run_total += run;
    state.SetIterationTime(run);
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["hello_ms"] = hello_total / n * 1000.0;
    state.counters["run_ms"] = run_total / n * 1000.0;
    state.counters["x_hello"] = hello_total > 0 ? run_total / hello_total : 0.0;
  }
}

// Half a second of the children's CPU time each: some 100 and 70 processes,
// enough for a steady mean, and a round of bench/figures.sh stays short.
BENCHMARK(BM_HelloWorldProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WholeTestRunProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WholeTestRunAgainstHello)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
