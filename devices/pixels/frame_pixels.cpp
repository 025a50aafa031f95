#include "devices/pixels/frame_pixels.h"

#include <cassert>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define UROK_HAVE_SHUFFLE_PATH 1
#endif

namespace urok {
namespace {

constexpr int kWidth = IndexedFrame::kWidth;
constexpr int kHeight = IndexedFrame::kHeight;

#ifdef UROK_HAVE_SHUFFLE_PATH
// Sixteen pixels at a time: with only 16 colours, a byte shuffle is a complete
// palette lookup for one colour channel, so three shuffles give the blue,
// green and red bytes of 16 pixels, and interleaving them with the alpha byte
// gives four registers of finished pixels.
__attribute__((target("ssse3"))) void ShuffleToArgb(const std::uint8_t* src, std::size_t stride, int width,
                                                    int height, const std::array<std::uint32_t, 16>& palette,
                                                    unsigned char* out, std::size_t pitch) {
  alignas(16) std::uint8_t blue[16], green[16], red[16];
  for (int i = 0; i < 16; ++i) {
    blue[i] = static_cast<std::uint8_t>(palette[i]);
    green[i] = static_cast<std::uint8_t>(palette[i] >> 8);
    red[i] = static_cast<std::uint8_t>(palette[i] >> 16);
  }
  const __m128i blue_table = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
  const __m128i green_table = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
  const __m128i red_table = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i low_nibble = _mm_set1_epi8(15);

  for (int y = 0; y < height; ++y, src += stride, out += pitch) {
    auto* dst = reinterpret_cast<__m128i*>(out);
    for (int x = 0; x < width; x += 16, dst += 4) {
      const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low_nibble);
      const __m128i b = _mm_shuffle_epi8(blue_table, index);
      const __m128i g = _mm_shuffle_epi8(green_table, index);
      const __m128i r = _mm_shuffle_epi8(red_table, index);
      // Memory order of an ARGB8888 pixel: B, G, R, A.
      const __m128i bg_low = _mm_unpacklo_epi8(b, g);
      const __m128i bg_high = _mm_unpackhi_epi8(b, g);
      const __m128i ra_low = _mm_unpacklo_epi8(r, opaque);
      const __m128i ra_high = _mm_unpackhi_epi8(r, opaque);
      _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bg_low, ra_low));
      _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bg_low, ra_low));
      _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bg_high, ra_high));
      _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
  }
}
static_assert(kWidth % 16 == 0, "rows are converted 16 pixels at a time");

bool HaveShuffles() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

void LookUpToArgb(const std::uint8_t* src, std::size_t stride, int width, int height,
                  const std::array<std::uint32_t, 16>& palette, unsigned char* out, std::size_t pitch) {
  for (int y = 0; y < height; ++y, src += stride, out += pitch) {
    for (int x = 0; x < width; ++x) std::memcpy(out + 4 * static_cast<std::size_t>(x), &palette[src[x] & 15u], 4);
  }
}

}  // namespace

void IndicesToArgb(const std::uint8_t* indices, std::size_t stride, int width, int height,
                   const std::array<std::uint32_t, 16>& palette, void* pixels, std::size_t pitch) {
  assert(width % 16 == 0);
  auto* out = static_cast<unsigned char*>(pixels);
#ifdef UROK_HAVE_SHUFFLE_PATH
  if (HaveShuffles()) {
    ShuffleToArgb(indices, stride, width, height, palette, out, pitch);
    return;
  }
#endif
  LookUpToArgb(indices, stride, width, height, palette, out, pitch);
}

std::array<Rgb, 16> ShownPalette(const IndexedFrame& frame) {
  std::array<Rgb, 16> palette = kPcPalette;
  palette[0] = kPcPalette[frame.background & 15u];
  return palette;
}

std::array<std::uint32_t, 16> FramePalette(const IndexedFrame& frame) {
  const auto shown = ShownPalette(frame);
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = ToArgb(shown[i]);
  return palette;
}

void FrameToArgbPortable(const IndexedFrame& frame, void* pixels, std::size_t pitch) {
  const auto palette = FramePalette(frame);
  auto* row_bytes = static_cast<unsigned char*>(pixels);
  const std::uint8_t* src = frame.pixels.data();
  for (int y = 0; y < kHeight; ++y) {
    // A local row buffer keeps the inner loop free of aliasing doubts, so the
    // compiler can keep the palette in registers; one memcpy moves it out.
    std::uint32_t row[kWidth];
    for (int x = 0; x < kWidth; ++x) row[x] = palette[src[x] & 15u];
    std::memcpy(row_bytes, row, sizeof row);
    src += kWidth;
    row_bytes += pitch;
  }
}

void FrameToArgb(const IndexedFrame& frame, void* pixels, std::size_t pitch) {
#ifdef UROK_HAVE_SHUFFLE_PATH
  if (HaveShuffles()) {
    ShuffleToArgb(frame.pixels.data(), kWidth, kWidth, kHeight, FramePalette(frame), static_cast<unsigned char*>(pixels),
                  pitch);
    return;
  }
#endif
  FrameToArgbPortable(frame, pixels, pitch);
}

void FrameToRgb(const IndexedFrame& frame, std::span<std::uint8_t> out) {
  assert(out.size() == kFramePixels * 3);
  const auto palette = ShownPalette(frame);
  // Two pixels at a time through a table of all 256 index pairs: each entry
  // holds the six bytes of the pair in an 8-byte word, stored whole, the two
  // extra bytes being overwritten by the next pair.
  std::array<std::uint64_t, 256> pairs;
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb a = palette[i >> 4];
    const Rgb b = palette[i & 15];
    const std::uint8_t bytes[8] = {a.r, a.g, a.b, b.r, b.g, b.b, 0, 0};
    std::memcpy(&pairs[i], bytes, 8);
  }
  const std::uint8_t* in = frame.pixels.data();
  std::uint8_t* o = out.data();
  auto pair_at = [&](std::size_t i) { return pairs[static_cast<std::size_t>((in[i] & 15) << 4 | (in[i + 1] & 15))]; };
  std::size_t i = 0;
  for (; i + 2 < kFramePixels; i += 2, o += 6) {
    const std::uint64_t word = pair_at(i);
    std::memcpy(o, &word, 8);
  }
  const std::uint64_t last = pair_at(i);
  std::memcpy(o, &last, 6);
}

}  // namespace urok
