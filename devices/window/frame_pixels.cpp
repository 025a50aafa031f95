#include "devices/window/frame_pixels.h"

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
__attribute__((target("ssse3"))) void ShuffleToArgb(const IndexedFrame& frame,
                                                    const std::array<std::uint32_t, 16>& palette,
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

  const std::uint8_t* src = frame.pixels.data();
  for (int y = 0; y < kHeight; ++y, src += kWidth, out += pitch) {
    auto* dst = reinterpret_cast<__m128i*>(out);
    for (int x = 0; x < kWidth; x += 16, dst += 4) {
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
#endif

}  // namespace

std::array<std::uint32_t, 16> FramePalette(const IndexedFrame& frame) {
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = ToArgb(kPcPalette[i]);
  palette[0] = ToArgb(kPcPalette[frame.background & 15u]);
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
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) {
    ShuffleToArgb(frame, FramePalette(frame), static_cast<unsigned char*>(pixels), pitch);
    return;
  }
#endif
  FrameToArgbPortable(frame, pixels, pitch);
}

}  // namespace urok
