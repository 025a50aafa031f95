// The graphics display of the page: the frame on the same canvas as the text
// screen, switching in place as a PC switches modes. It takes the place of the
// desktop window (OpenWindowDisplay) in the browser build; there are no PNG
// shots in a page, so the headless display keeps frames only in memory.
#include "graphics/png_display.h"
#include "graphics/window/window_display.h"
#include "web/page.h"

namespace urok {
namespace {

class PageGraphicsDisplay final : public GraphicsDisplay {
 public:
  void Present(const IndexedFrame& frame) override { web::Page::Get().ShowGraphics(frame); }
  // The page's keys, for waits that poll a descriptor (rings' Enter). A
  // program that also has the text screen reads the same keys there.
  int InputFd() const override { return web::Page::Get().KeyPipe(); }
  void Close() override { web::Page::Get().EndGraphics(); }
  // The picture stays on the page after the program.
  void Leave() override {}
};

}  // namespace

std::unique_ptr<GraphicsDisplay> OpenWindowDisplay() { return std::make_unique<PageGraphicsDisplay>(); }

void PngDisplay::Present(const IndexedFrame& frame) {
  if (!last_) last_ = std::make_unique<IndexedFrame>();
  *last_ = frame;
  ++presents_;
}

bool WritePng(const IndexedFrame&, const std::string&) { return false; }

}  // namespace urok
