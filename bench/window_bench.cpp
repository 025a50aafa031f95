// The graphics window: the per-frame work on both sides, and what opening the
// window costs next to opening a bare SDL window in the same process. The
// window benchmarks run on a private Xvfb, never on the user's desktop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/frame.h"
#include "devices/pixels/frame_pixels.h"
#include "devices/window/window_display.h"
#include "testing/xvfb_server.h"

namespace {

urok::IndexedFrame Pattern(std::uint8_t background) {
  urok::IndexedFrame frame;
  frame.background = background;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  return frame;
}

// One Xvfb for the whole run, started on first use; DISPLAY points at it.
bool PrivateDisplay(benchmark::State& state) {
  static std::string why;
  static std::unique_ptr<urok::testing::XvfbServer> server = [] {
    auto s = urok::testing::XvfbServer::Start("1400x1100x24", &why);
    if (s) {
      ::setenv("DISPLAY", s->display().c_str(), 1);
      ::unsetenv("WAYLAND_DISPLAY");
    }
    return s;
  }();
  if (!server) state.SkipWithError(why.c_str());
  return server != nullptr;
}

// Colour indices to texture pixels: the viewer's work for every frame, with
// byte shuffles where the processor has them and with a table lookup per pixel.
template <void (*Convert)(const urok::IndexedFrame&, void*, std::size_t)>
void BM_FrameToArgb(benchmark::State& state) {
  const auto frame = Pattern(3);
  std::vector<std::uint32_t> pixels(urok::IndexedFrame::kWidth * urok::IndexedFrame::kHeight);
  for (auto _ : state) {
    Convert(frame, pixels.data(), urok::IndexedFrame::kWidth * 4);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.pixels.size()));
}
BENCHMARK(BM_FrameToArgb<urok::FrameToArgb>)->Name("BM_FrameToArgb")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameToArgb<urok::FrameToArgbPortable>)->Name("BM_FrameToArgbPortable")->Unit(benchmark::kMicrosecond);

// Present as the program calls it: the frame copied to shared memory and the
// viewer nudged, with the viewer running.
void BM_Present(benchmark::State& state) {
  if (!PrivateDisplay(state)) return;
  urok::WindowOptions options;
  options.title = "urok-window-bench";
  options.start_timeout_ms = 20000;
  std::string why;
  auto display = urok::OpenWindowDisplay(options, &why);
  if (!display) {
    state.SkipWithError(why.c_str());
    return;
  }
  const urok::IndexedFrame frames[2] = {Pattern(1), Pattern(14)};
  int n = 0;
  for (auto _ : state) display->Present(frames[n++ & 1]);
  display->Close();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

// Opening the window (viewer started, window up), one frame, closing it.
void BM_OpenWindowDisplay(benchmark::State& state) {
  if (!PrivateDisplay(state)) return;
  urok::WindowOptions options;
  options.title = "urok-window-bench-open";
  options.start_timeout_ms = 20000;
  const auto frame = Pattern(2);
  for (auto _ : state) {
    std::string why;
    auto display = urok::OpenWindowDisplay(options, &why);
    if (!display) {
      state.SkipWithError(why.c_str());
      return;
    }
    display->Present(frame);
    display->Close();
  }
}
BENCHMARK(BM_OpenWindowDisplay)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same for the text screen: the window opened at 720x400, the first text
// screen handed over, closed. Against BM_OpenWindowDisplay.
void BM_OpenTextWindow(benchmark::State& state) {
  if (!PrivateDisplay(state)) return;
  urok::WindowOptions options;
  options.title = "urok-window-bench-text";
  options.start_timeout_ms = 20000;
  options.start = urok::WindowStart::kText;
  urok::ScreenImage screen;
  for (int x = 0; x < urok::ScreenImage::kColumns; ++x) screen.at(x, 12) = urok::Cell{'A', 0x1E};
  for (auto _ : state) {
    std::string why;
    auto session = urok::WindowSession::Open(options, &why);
    if (!session) {
      state.SkipWithError(why.c_str());
      return;
    }
    session->ShowText(screen, true);
    session->Close();
  }
}
BENCHMARK(BM_OpenTextWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same window opened directly with SDL in this process: video start,
// window, renderer, texture, one frame shown, all closed again. Argument 1:
// the software renderer on the X framebuffer, as the viewer uses it; 0: SDL's
// default renderer (GL).
void BM_BareSdlWindow(benchmark::State& state) {
  if (!PrivateDisplay(state)) return;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool software = state.range(0) == 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : "1");
  const auto frame = Pattern(2);
  std::vector<std::uint32_t> pixels(urok::IndexedFrame::kWidth * urok::IndexedFrame::kHeight);
  for (auto _ : state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    SDL_Window* window = SDL_CreateWindow("urok-window-bench-bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 960, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             urok::IndexedFrame::kWidth, urok::IndexedFrame::kHeight);
    urok::FrameToArgb(frame, pixels.data(), urok::IndexedFrame::kWidth * 4);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), urok::IndexedFrame::kWidth * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
}
BENCHMARK(BM_BareSdlWindow)->ArgName("software")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
