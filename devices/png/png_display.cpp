#include "devices/png/png_display.h"

#include <dlfcn.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "devices/pixels/frame_pixels.h"

namespace urok {

#define UROK_PNG_TEXT(x) #x
#define UROK_PNG_NUMBER(x) UROK_PNG_TEXT(x)
// The name the shared libpng of the header's version has on the system,
// e.g. libpng16.so.16.
const char* const kPngLibrary =
    "libpng" UROK_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." UROK_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);
#undef UROK_PNG_NUMBER
#undef UROK_PNG_TEXT

namespace {

// The libpng functions the writers call, with the header's own types. Only
// the simplified API is used: it keeps libpng's error jumps inside the library.
struct PngFunctions {
  decltype(&png_image_write_to_file) write_to_file = nullptr;
  decltype(&png_image_free) free = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  void* address = ::dlsym(library, name);
  function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

// Opens libpng (and zlib through it) on the first PNG file, so a run that
// writes no picture never loads them: they cost a text program a good part
// of its start. The library stays open to the end of the process. Null, with
// the reason said once on standard error, when it cannot be opened.
const PngFunctions* Png() {
  static const PngFunctions* const functions = []() -> const PngFunctions* {
    void* library = ::dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
    static PngFunctions found;
    if (library == nullptr || !Find(library, "png_image_write_to_file", found.write_to_file) ||
        !Find(library, "png_image_free", found.free)) {
      std::fprintf(stderr, "urok: PNG files cannot be written: %s\n", ::dlerror());
      return nullptr;
    }
    return &found;
  }();
  return functions;
}

}  // namespace

void PngDisplay::Present(const IndexedFrame& frame) {
  if (!last_) last_ = std::make_unique<IndexedFrame>();
  *last_ = frame;
  ++presents_;
}

bool WritePng(const IndexedFrame& frame, const std::string& path) {
  std::vector<std::uint8_t> rgb(kFramePixels * 3);
  FrameToRgb(frame, rgb);
  return WriteRgbPng(IndexedFrame::kWidth, IndexedFrame::kHeight, rgb, path);
}

bool WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, const std::string& path) {
  const PngFunctions* png = Png();
  if (png == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png->write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png->free(&image);
  return ok;
}

}  // namespace urok
