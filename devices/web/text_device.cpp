// The text display of the page: the screen on the canvas with the same
// renderer as the desktop window, blinking at the PC's rate, the cursor while
// the program waits for a key, and keys as the terminal would send them,
// decoded by the terminal's own decoder.
#include "screen/input_decoder.h"
#include "devices/web/browser.h"
#include "devices/web/page.h"

namespace urok::web {
namespace {

class WebTextDevice final : public TextDevice {
 public:
  void Present(const ScreenImage& image) override {
    image_ = image;
    Page::Get().ShowText(image_, PhaseAt(NowMs(), cursor_wanted_));
  }

  std::int64_t NowMs() override { return Page::Get().NowMs(); }

  // Keys typed during a pause are kept for later, as a keyboard buffer keeps
  // them. While the program waits, the page only wakes it for a key or the
  // deadline: the blink and the cursor go on in the page (Page::Animate).
  bool WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) override {
    Page& page = Page::Get();
    cursor_wanted_ = deadline_ms == kForever;
    page.SetCursorWanted(cursor_wanted_);
    for (;;) {
      TakeKeys(keys);
      const std::int64_t now = NowMs();
      if (!keys.empty() || now >= deadline_ms) return true;
      page.ShowText(image_, PhaseAt(now, cursor_wanted_));
      page.WaitForKey(deadline_ms == kForever ? -1 : deadline_ms - now);
    }
  }

  void Finish(const ScreenImage& image) override {
    image_ = image;
    cursor_wanted_ = false;
    Page::Get().EndText(image_);
  }

 private:
  void TakeKeys(std::vector<int>& keys) {
    std::string bytes;
    bool ends = false;
    // A key's bytes are decoded as one stream even when a long one (a paste)
    // comes in pieces; once they end, an Esc alone is the Esc key at once.
    // A paste of any length is taken a few thousand keys at a time, the rest
    // left queued in the page.
    const std::size_t before = keys.size();
    while (keys.size() - before < kKeysAtOnce && Page::Get().TakeKey(bytes, ends)) {
      decoder_.Feed(bytes, keys);
      if (ends) decoder_.Flush(keys);
    }
  }

  static constexpr std::size_t kKeysAtOnce = 4096;

  ScreenImage image_{};
  bool cursor_wanted_ = false;
  InputDecoder decoder_{InputDecoder::Timing::kStream};
};

}  // namespace

std::unique_ptr<TextDevice> OpenTextDevice() { return std::make_unique<WebTextDevice>(); }

}  // namespace urok::web
