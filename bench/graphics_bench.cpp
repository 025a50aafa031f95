// Speed of the graphics service's hot paths.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "graphics/graph.h"
#include "devices/pixels/frame_pixels.h"
#include "runtime/graphics_devices.h"

namespace {

// Times full-screen fills, conversion of a frame to RGB and circle drawing. The benchmarks that
// draw each build their own StartedGraph, which is already initialised in PNG mode, so start-up
// stays outside the timed loops; the plain memset floor needs only a bare frame. Members are
// destroyed in reverse order, so graph goes before the settings and shots it was made from.
struct StartedGraph {
  StartedGraph() : shots("") {
    settings.graphics = urok::GraphicsMode::kPng;
    graph = urok::MakeGraph(settings, shots);
    int driver = urok::kDetect;
    int mode = 0;
    graph->InitGraph(driver, mode, "");
  }
  urok::Settings settings;
  urok::ShotWriter shots;
  std::unique_ptr<urok::Graph> graph;
};

// The floor for a full-screen Bar: setting the same bytes with memset.
void BM_MemsetFrame(benchmark::State& state) {
  auto frame = std::make_unique<urok::IndexedFrame>();
  std::uint8_t colour = 1;
  for (auto _ : state) {
    std::memset(frame->pixels.data(), colour, frame->pixels.size());
    // Letting the pointer escape and then clobbering memory makes the compiler treat every fill as
    // observed; otherwise it could drop a memset that the next one overwrites.
    benchmark::DoNotOptimize(frame->pixels.data());
    benchmark::ClobberMemory();
    // Flips between 1 and 2 (1 ^ 3 = 2, 2 ^ 3 = 1), so successive fills write different bytes.
    colour ^= 3;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * urok::kFramePixels);
}
BENCHMARK(BM_MemsetFrame);

void BM_BarFullScreen(benchmark::State& state) {
  StartedGraph g;
  const int style = static_cast<int>(state.range(0));
  int colour = 1;
  for (auto _ : state) {
    g.graph->SetFillStyle(style, colour);
    g.graph->Bar(0, 0, 639, 479);
    benchmark::DoNotOptimize(g.graph->frame().pixels.data());
    benchmark::ClobberMemory();
    colour ^= 3;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * urok::kFramePixels);
}
BENCHMARK(BM_BarFullScreen)->Arg(urok::kSolidFill)->Arg(urok::kLineFill)->Arg(urok::kCloseDotFill);

std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // The cast comes before the multiplication to keep it in 64 bits: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Bar of the full screen against memset of the same frame bytes, in
// alternating batches timed on this thread's CPU clock, so that both meet the
// same machine: counters memset_us and bar_us per fill, and x_memset, Bar's
// time over memset's.
void BM_BarAgainstMemset(benchmark::State& state) {
  StartedGraph g;
  // The very bytes Bar fills.
  auto* pixels = const_cast<std::uint8_t*>(g.graph->frame().pixels.data());
  const int style = static_cast<int>(state.range(0));
  // An even count brings colour back to 1 after each batch, so both sides fill with the same
  // sequence.
  constexpr int kBatch = 8;
  int colour = 1;
  std::int64_t memset_ns = 0;
  std::int64_t bar_ns = 0;
  for (auto _ : state) {
    const std::int64_t t0 = ThreadCpuNs();
    for (int k = 0; k < kBatch; ++k) {
      std::memset(pixels, colour, urok::kFramePixels);
      benchmark::DoNotOptimize(pixels);
      benchmark::ClobberMemory();
      colour ^= 3;
    }
    const std::int64_t t1 = ThreadCpuNs();
    for (int k = 0; k < kBatch; ++k) {
      // Inside the timed span, so bar_us includes setting the style as well as filling.
      g.graph->SetFillStyle(style, colour);
      g.graph->Bar(0, 0, 639, 479);
      benchmark::DoNotOptimize(pixels);
      benchmark::ClobberMemory();
      colour ^= 3;
    }
    const std::int64_t t2 = ThreadCpuNs();
    memset_ns += t1 - t0;
    bar_ns += t2 - t1;
  }
  // Each side does kBatch fills per iteration: 10 iterations make 80 fills, and 800000 ns over
  // them is 10 us each.
  const double fills = static_cast<double>(state.iterations()) * kBatch;
  state.counters["memset_us"] = static_cast<double>(memset_ns) / fills / 1000.0;
  state.counters["bar_us"] = static_cast<double>(bar_ns) / fills / 1000.0;
  state.counters["x_memset"] = memset_ns > 0 ? static_cast<double>(bar_ns) / static_cast<double>(memset_ns) : 0.0;
}
BENCHMARK(BM_BarAgainstMemset)->ArgName("style")->Arg(urok::kSolidFill)->Arg(urok::kLineFill)->Arg(urok::kCloseDotFill);

void BM_FrameToRgb(benchmark::State& state) {
  StartedGraph g;
  // Drawn once before the loop, so only the conversion is timed.
  g.graph->SetFillStyle(urok::kCloseDotFill, 9);
  g.graph->Bar(0, 0, 639, 479);
  std::vector<std::uint8_t> rgb(urok::kFramePixels * 3);
  for (auto _ : state) {
    urok::FrameToRgb(g.graph->frame(), rgb);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameToRgb)->Unit(benchmark::kMicrosecond);

void BM_Circles(benchmark::State& state) {
  StartedGraph g;
  for (auto _ : state) {
    // Radii 10 to 230 make 23 circles per iteration, and the reported time covers them all. The
    // largest spans rows 10 to 470, inside the 480-row screen.
    for (int r = 10; r <= 230; r += 10) g.graph->Circle(320, 240, r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Circles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
