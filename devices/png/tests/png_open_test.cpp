// libpng is opened by the first PNG file written, not at start: this test is
// linked without libpng, as the programs are.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "devices/png/png_display.h"

namespace urok {
namespace {

bool PngLoaded() {
  void* library = ::dlopen(kPngLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  ::dlclose(library);
  return true;
}

TEST(WritePng, OpensLibpngForTheFirstFileOnly) {
  auto frame = std::make_unique<IndexedFrame>();
  PngDisplay display;
  display.Present(*frame);
  EXPECT_FALSE(PngLoaded()) << "libpng was loaded before any PNG file was written";

  const auto path = (std::filesystem::path(::testing::TempDir()) / "urok_png_open_test.png").string();
  ASSERT_TRUE(WritePng(*frame, path));
  EXPECT_TRUE(PngLoaded());
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  // A second file uses the library already open.
  ASSERT_TRUE(WritePng(*frame, path));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace urok
