// The lab client's throughput: a whole attempt's answers sent one by one to a
// sitting on 127.0.0.1 and acknowledged (the drain at a program's end, or a
// spool sent at the next run), and the cost of a Begin/Answer call on the
// program's own thread, which must never wait for the network.
#include <benchmark/benchmark.h>

#include "journal/http_events.h"
#include "journal/tests/fake_sitting.h"
#include "testing/temp.h"

namespace {

using namespace std::chrono_literals;
using urok::journal::HttpEvents;
using urok::journal::HttpOptions;
using urok::journal::testing::FakeSitting;

HttpOptions Options(const urok::testing::TempDir& dir) {
  HttpOptions options;
  options.spool_root = dir.path();
  options.spool_path = dir / "urok/lab-spool.jsonl";
  options.host = "bench";
  options.drain_wait = 60s;
  return options;
}

// A sent attempt of state.range(0) answers, from Begin to the last
// acknowledgement.
void BM_AttemptAcknowledged(benchmark::State& state) {
  urok::testing::TempDir dir;
  FakeSitting sitting;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HttpEvents events(sitting.url(), Options(dir));
    events.Begin("infotest_a", "", "Bench");
    for (int q = 1; q <= n; ++q) events.Answer(q, "B1", "1");
    events.End(true);
    events.Finish();
    if (!events.Report().empty()) state.SkipWithError("answers were not acknowledged");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AttemptAcknowledged)->Arg(36)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// One Answer call on the program's thread while the sitting cannot be reached.
void BM_AnswerCallUnreachable(benchmark::State& state) {
  urok::testing::TempDir dir;
  HttpOptions options = Options(dir);
  options.drain_wait = 0ms;
  HttpEvents events("http://127.0.0.1:" + std::to_string(urok::journal::testing::ClosedPort()) + "/", options);
  events.Begin("infotest_a", "", "Bench");
  int q = 0;
  for (auto _ : state) events.Answer(++q, "B1", "1");
  events.End(false);
  events.Finish();
}
BENCHMARK(BM_AnswerCallUnreachable);

}  // namespace

BENCHMARK_MAIN();
