// Cost of drawing the text screen in pixels: the whole 720x400 screen, as the
// window and the picture shots do it for every frame they show.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "devices/vga_text/text_pixels.h"

namespace {

urok::ScreenImage BusyScreen() {
  urok::ScreenImage image;
  for (int y = 0; y < urok::ScreenImage::kRows; ++y) {
    for (int x = 0; x < urok::ScreenImage::kColumns; ++x) {
      image.at(x, y) = urok::Cell{static_cast<std::uint8_t>(0x20 + (x * 7 + y * 13) % 0xDF),
                                  static_cast<std::uint8_t>((x + y) % 0x100)};
    }
  }
  return image;
}

void BM_RenderWholeTextScreen(benchmark::State& state) {
  const urok::ScreenImage image = BusyScreen();
  auto out = std::make_unique<urok::TextPixels>();
  bool blink = true;
  for (auto _ : state) {
    urok::RenderText(image, urok::TextPhase{blink, true}, *out);
    benchmark::DoNotOptimize(out->pixels.data());
    benchmark::ClobberMemory();
    blink = !blink;
  }
}
BENCHMARK(BM_RenderWholeTextScreen)->Unit(benchmark::kMicrosecond);

// One text frame as the window's viewer makes it: drawn in colour indices and
// turned into the texture's 32-bit pixels.
void BM_TextFrameToTexture(benchmark::State& state) {
  const urok::ScreenImage image = BusyScreen();
  auto out = std::make_unique<urok::TextPixels>();
  std::vector<std::uint32_t> texture(urok::TextPixels::kWidth * urok::TextPixels::kHeight);
  bool blink = true;
  for (auto _ : state) {
    urok::RenderText(image, urok::TextPhase{blink, true}, *out);
    urok::TextPixelsToArgb(*out, texture.data(), urok::TextPixels::kWidth * 4);
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
    blink = !blink;
  }
}
BENCHMARK(BM_TextFrameToTexture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
