/*
 * Checks how colour indices become 32-bit pixels, first the 16-entry palette and then whole
 * frames. The palette tests compare FramePalette with literal values and with kPcPalette under
 * each background. The frame tests are parameterised, so the same checks run on FrameToArgb and
 * FrameToArgbPortable, and the two must agree with one expected result.
 */
#include "devices/pixels/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/test_frames.h"

namespace urok {
namespace {

TEST(FramePalette, HoldsThePcColoursAsArgb) {
  IndexedFrame frame;  // background 0: index 0 is black
  // Written out as literals, not built with ToArgb, so a wrong channel order or alpha in ToArgb
  // would show here.
  const std::uint32_t expected[16] = {
      0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
      0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
  };
  const auto palette = FramePalette(frame);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], expected[i]) << "index " << i;
}

TEST(FramePalette, BackgroundColoursIndexZeroOnly) {
  for (std::uint8_t background = 0; background < 16; ++background) {
    IndexedFrame frame;
    frame.background = background;
    const auto palette = FramePalette(frame);
    EXPECT_EQ(palette[0], ToArgb(kPcPalette[background])) << "background " << int{background};
    // Starts at 1 because the background replaces entry 0 alone: with background 4, entries 0 and
    // 4 hold the same colour.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(palette[i], ToArgb(kPcPalette[i])) << "index " << i;
  }
}

using Converter = void (*)(const IndexedFrame&, void*, std::size_t);

struct ConverterCase {
  const char* name;
  Converter convert;
};

class FrameToArgbTest : public ::testing::TestWithParam<ConverterCase> {};

// Every pixel of the frame lands at its place in rows `pitch` bytes apart, and
// the bytes between rows are left alone.
TEST_P(FrameToArgbTest, ConvertsEveryPixelIntoPitchedRows) {
  const IndexedFrame frame = testing::PatternFrame(5);
  // 24 spare bytes make rows 2584 bytes apart, 8 past a multiple of 16, so neighbouring rows
  // cannot both be 16-byte aligned and the vector stores must accept that.
  constexpr std::size_t kPitch = IndexedFrame::kWidth * 4 + 24;
  std::vector<unsigned char> buffer(kPitch * IndexedFrame::kHeight, 0xEE);
  GetParam().convert(frame, buffer.data(), kPitch);

  int wrong = 0;
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, &buffer[static_cast<std::size_t>(y) * kPitch + static_cast<std::size_t>(x) * 4], 4);
      // The count goes up for each mismatch, but only the first five are printed, shared with the
      // padding check below.
      if (pixel != ToArgb(frame.shown(x, y)) && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixel;
      }
    }
    for (std::size_t b = IndexedFrame::kWidth * 4; b < kPitch; ++b) {
      if (buffer[static_cast<std::size_t>(y) * kPitch + b] != 0xEE && wrong++ < 5) {
        ADD_FAILURE() << "row " << y << " padding byte " << b << " overwritten";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Indices outside 0..15 never read past the palette: they wrap.
TEST_P(FrameToArgbTest, WrapsIndicesAboveFifteen) {
  IndexedFrame frame;
  frame.background = 2;
  frame.pixels[0] = 17;   // as 1
  frame.pixels[1] = 16;   // as 0, the background
  // 255 has its top bit set, for which a byte shuffle gives zero, so this pixel comes out right
  // only if the index is masked to its low four bits first.
  frame.pixels[2] = 255;  // as 15
  std::vector<std::uint32_t> out(IndexedFrame::kWidth * IndexedFrame::kHeight);
  GetParam().convert(frame, out.data(), IndexedFrame::kWidth * 4);
  EXPECT_EQ(out[0], ToArgb(kPcPalette[1]));
  EXPECT_EQ(out[1], ToArgb(kPcPalette[2]));
  EXPECT_EQ(out[2], ToArgb(kPcPalette[15]));
}

// Where the processor lacks SSSE3, FrameToArgb itself calls the portable version, and both cases
// run the same code.
INSTANTIATE_TEST_SUITE_P(Converters, FrameToArgbTest,
                         ::testing::Values(ConverterCase{"Fastest", FrameToArgb},
                                           ConverterCase{"Portable", FrameToArgbPortable}),
                         [](const ::testing::TestParamInfo<ConverterCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace urok
