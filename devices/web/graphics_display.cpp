// The graphics display of the page: the frame on the same canvas as the text
// screen, switching in place as a PC switches modes. The runtime opens it in
// the browser build whatever UROK_GRAPHICS says; there are no PNG shots in a
// page. Its keys are the page's, which the text device and the wait for Enter
// read directly, so it has no key descriptor.
#include <string>

#include "platform/exit.h"
#include "devices/web/browser.h"
#include "devices/web/page.h"

namespace urok::web {
namespace {

class PageGraphicsDisplay final : public GraphicsDisplay {
 public:
  void Present(const IndexedFrame& frame) override { Page::Get().ShowGraphics(frame); }
  void Close() override { Page::Get().EndGraphics(); }
  // The picture stays on the page after the program.
  void Leave() override {}
};

}  // namespace

std::unique_ptr<GraphicsDisplay> OpenGraphicsDisplay() { return std::make_unique<PageGraphicsDisplay>(); }

void WaitForEnter() {
  Page& page = Page::Get();
  for (;;) {
    std::string bytes;
    bool ends = false;
    while (page.TakeKey(bytes, ends)) {
      for (const char c : bytes) {
        if (c == '\r' || c == '\n') return;
        if (c == '\x03') EndProgram(kExitBreak);
      }
    }
    page.WaitForKey(-1);
  }
}

}  // namespace urok::web
