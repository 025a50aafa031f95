// Text shots as pictures: the PNG file holds exactly what the renderer draws,
// and the screen service saves one beside every text shot, with its number.
#include "devices/vga_text/text_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "devices/vga_text/text_pixels.h"
#include "graphics/frame.h"
#include "platform/shots.h"
#include "testing/scripted_device.h"
#include "testing/temp.h"
#include "screen/text_screen.h"

namespace urok {
namespace {

class TempDir : public ::testing::Test {
 protected:
  // A failed construction of either member fails the test; dir_ is initialised from temp_, so
  // temp_ has to stay declared first.
  urok::testing::TempDir temp_{"urok_text_png"};
  std::string dir_ = temp_.path();
};

// Reads a PNG as RGB rows; empty when it cannot be read.
std::vector<std::uint8_t> ReadRgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The header is read by now; the format set here makes libpng convert to three bytes a pixel and
  // also determines PNG_IMAGE_SIZE, so it must come before the buffer is sized.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which the index (y * width + x) * 3 in
  // the tests relies on.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

ScreenImage SampleScreen() {
  ScreenImage image;
  const std::string_view text = "Blinking and steady";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Attribute 0x9E is 0x1E plus the blink bit: both are yellow on blue, but only the first word,
    // columns 0 to 7, blinks.
    image.at(static_cast<int>(i), 3) = Cell{static_cast<std::uint8_t>(text[i]), i < 8 ? std::uint8_t{0x9E} : std::uint8_t{0x1E}};
  }
  image.at(10, 10) = Cell{0xC4, 0x4F};  // a line-drawing character
  // The cursor sits on a blinking cell of the text, so drawing it by mistake would change pixels
  // that the test compares.
  image.cursor_x = 2;
  image.cursor_y = 3;
  return image;
}

TEST_F(TempDir, PictureIsTheRenderingWithBlinkingCellsShownAndNoCursor) {
  const ScreenImage screen = SampleScreen();
  const std::string path = dir_ + "/shot.png";
  ASSERT_TRUE(WriteTextPng(screen, path));
  int width = 0;
  int height = 0;
  const auto rgb = ReadRgb(path, width, height);
  // These stop the test when nothing was read: both sizes are then still 0 and rgb is empty, so
  // the loops below must not index it.
  ASSERT_EQ(width, 720);
  ASSERT_EQ(height, 400);
  auto expected = std::make_unique<TextPixels>();
  RenderText(screen, TextPhase{true, false}, *expected);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = kPcPalette[expected->at(x, y)];
      // Three bytes a pixel, row by row: pixel 1,2 starts at (2 * 720 + 1) * 3 = 4323.
      const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
      ASSERT_TRUE(rgb[i] == c.r && rgb[i + 1] == c.g && rgb[i + 2] == c.b) << "pixel " << x << "," << y;
    }
  }
  // The blinking cells are in their visible phase: some yellow in their cells.
  int yellow = 0;
  for (int y = 3 * 16; y < 4 * 16; ++y) {
    for (int x = 0; x < 8 * 9; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
      yellow += rgb[i] == 0xFF && rgb[i + 1] == 0xFF && rgb[i + 2] == 0x55;
    }
  }
  // A cursor underline alone would give at most 9 * 2 = 18 yellow pixels, so passing 50 takes the
  // glyphs themselves.
  EXPECT_GT(yellow, 50);
}

TEST_F(TempDir, UnwritablePathFails) { EXPECT_FALSE(WriteTextPng(SampleScreen(), dir_ + "/no/such/folder/x.png")); }

TEST_F(TempDir, EveryTextShotGetsAPictureWithItsNumber) {
  ShotWriter shots(dir_);
  ScriptedDevice device;
  {
    // The inner scope matters: the last shot is taken when the screen is destroyed, so the files
    // are checked only after it closes.
    TextScreen screen(device, TextScreenOptions{true, &shots, nullptr, WriteTextPng});
    screen.Write(std::string_view("first"));
    device.TypeLine("x");
    screen.ReadLn();  // a shot at the wait
    screen.Write(std::string_view("second"));
  }  // and one at the end
  for (const char* name : {"001-text.txt", "001-text.png", "002-text.txt", "002-text.png"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;
  }
  EXPECT_EQ(shots.failures(), 0);
  int width = 0;
  int height = 0;
  // Existing is not enough: the picture must also decode.
  EXPECT_FALSE(ReadRgb(dir_ + "/002-text.png", width, height).empty());
}

TEST_F(TempDir, APictureThatCannotBeSavedIsALostShot) {
  ShotWriter shots(dir_);
  ScriptedDevice device;
  {
    // The saver always fails here. Nothing is written to the screen, yet its end still makes shot
    // 001, whose text file must survive the lost picture.
    TextScreen screen(device, TextScreenOptions{true, &shots, nullptr,
                                                [](const ScreenImage&, const std::string&) { return false; }});
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/001-text.txt"));
  EXPECT_EQ(shots.failures(), 1);
  EXPECT_NE(shots.FailureMessage().find("001-text.png"), std::string::npos) << shots.FailureMessage();
}

}  // namespace
}  // namespace urok
