// The text display of the page: the screen on the canvas with the same
// renderer as the desktop window, blinking at the PC's rate, the cursor while
// the program waits for a key, and keys as the terminal would send them,
// decoded by the key pump's decoder.
#include "devices/keys/key_pump.h"
#include "devices/web/browser.h"
#include "devices/web/page.h"

namespace urok::web {
namespace {

class WebTextDevice final : public TextDevice {
 public:
  explicit WebTextDevice(KeyPump& keys) : keys_(keys) {}

  void Present(const ScreenImage& image) override {
    image_ = image;
    Page::Get().ShowText(image_);
  }

  std::int64_t NowMs() override { return Page::Get().NowMs(); }

  // Keys typed during a pause are kept for later, as a keyboard buffer keeps
  // them. While the program waits, the page only wakes it for a key or the
  // deadline: the blink and the cursor go on in the page by themselves.
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override {
    Page& page = Page::Get();
    page.SetCursorWanted(deadline_ms == kForever);
    page.ShowText(image_);
    keys_.Wait(deadline_ms, keys);
    return true;
  }

  void Finish(const ScreenImage& image) override {
    image_ = image;
    Page::Get().EndText(image_);
  }

 private:
  KeyPump& keys_;
  ScreenImage image_{};
};

}  // namespace

std::unique_ptr<TextDevice> OpenTextDevice(KeyPump& keys) { return std::make_unique<WebTextDevice>(keys); }

}  // namespace urok::web
