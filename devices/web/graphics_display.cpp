// The graphics display of the page: the frame on the same canvas as the text
// screen, switching in place as a PC switches modes. The runtime opens it in
// the browser build whatever UROK_GRAPHICS says; there are no PNG shots in a
// page. Its keys are the page's, which the key pump reads whichever display
// shows, so it has no key descriptor.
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

}  // namespace urok::web
