/*
 * Checks the path from a frame to RGB bytes and on to a PNG file, and what the headless display
 * keeps. AllColours paints a frame whose colour depends only on the column, and Expected works out
 * the same colour from the column alone, so a test can check any pixel without a stored picture.
 * The file test reads its result back through libpng.
 */
#include "devices/png/png_display.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "graphics/raster.h"
#include "devices/pixels/frame_pixels.h"

namespace urok {
namespace {

std::unique_ptr<IndexedFrame> AllColours(std::uint8_t background) {
  auto frame = std::make_unique<IndexedFrame>();
  // Sixteen vertical stripes of 40 pixels, one per colour index.
  for (int y = 0; y < IndexedFrame::kHeight; ++y) {
    // 640 / 40 gives indices 0 to 15, the last at x = 639. The edge at x = 40 falls inside the
    // 16-pixel block 32 to 47, so one vector step handles two colours.
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      frame->pixels[static_cast<std::size_t>(y * IndexedFrame::kWidth + x)] = static_cast<std::uint8_t>(x / 40);
    }
  }
  frame->background = background;
  return frame;
}

Rgb Expected(int x, std::uint8_t background) {
  const int index = x / 40;
  return kPcPalette[static_cast<std::size_t>(index == 0 ? background : index)];
}

TEST(FrameToRgb, UsesThePcPaletteWithIndexZeroInTheBackground) {
  for (const std::uint8_t background : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{14}}) {
    const auto frame = AllColours(background);
    std::vector<std::uint8_t> rgb(kFramePixels * 3);
    std::vector<std::uint32_t> argb(kFramePixels);
    FrameToRgb(*frame, rgb);
    FrameToArgb(*frame, argb.data(), IndexedFrame::kWidth * sizeof argb[0]);
    for (int x = 0; x < IndexedFrame::kWidth; ++x) {
      // Row 479 takes in the end of the buffer: its last pixel is 307199, whose blue byte is
      // 921599, the final one, which FrameToRgb writes in its shorter last copy.
      for (const int y : {0, 1, 240, 479}) {
        const Rgb want = Expected(x, background);
        const std::size_t i = static_cast<std::size_t>(y * IndexedFrame::kWidth + x);
        ASSERT_EQ(rgb[3 * i], want.r) << x;
        ASSERT_EQ(rgb[3 * i + 1], want.g) << x;
        ASSERT_EQ(rgb[3 * i + 2], want.b) << x;
        ASSERT_EQ(argb[i], ToArgb(want)) << x;  // the window shows the same colours
      }
    }
  }
}

TEST(WritePng, WritesA640x480RgbImage) {
  const auto path = (std::filesystem::path(::testing::TempDir()) / "urok_png_test.png").string();
  const auto frame = AllColours(3);
  ASSERT_TRUE(WritePng(*frame, path));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: 640 x 480 x 3 is
  // 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  // Steps of 20 sample each stripe twice, at its first column and its middle.
  for (int x = 0; x < 640; x += 20) {
    const Rgb want = Expected(x, 3);
    const std::size_t i = static_cast<std::size_t>(300 * 640 + x) * 3;
    EXPECT_EQ(pixels[i], want.r) << x;
    EXPECT_EQ(pixels[i + 1], want.g) << x;
    EXPECT_EQ(pixels[i + 2], want.b) << x;
  }
  std::filesystem::remove(path);
}

TEST(WritePng, ReportsAPathItCannotWrite) {
  const auto frame = AllColours(0);
  EXPECT_FALSE(WritePng(*frame, "/nonexistent-folder/x/shot.png"));
}

TEST(PngDisplay, KeepsTheLastPresentedFrame) {
  PngDisplay display;
  EXPECT_EQ(display.last(), nullptr);
  auto frame = AllColours(5);
  display.Present(*frame);
  // Changed between the two calls, so the background checked below can only come from the second
  // Present.
  frame->background = 6;
  display.Present(*frame);
  ASSERT_NE(display.last(), nullptr);
  EXPECT_EQ(display.presents(), 2);
  EXPECT_EQ(display.last()->background, 6);
  EXPECT_EQ(display.last()->pixels, frame->pixels);
  // PngDisplay does not override InputFd, so the value is the inherited one.
  EXPECT_EQ(display.InputFd(), -1);
}

}  // namespace
}  // namespace urok
