// The speaker of the page: a square wave through Web Audio. The page opens its
// audio on the click (or first key) that starts the program, as browsers
// require; until then tones are silent and the program runs on as usual.
#include "devices/web/browser.h"

extern "C" void urok_js_tone(int hz);  // 0: silence

namespace urok::web {
namespace {

class WebSpeaker final : public Speaker {
 public:
  void Sound(int hz) override {
    if (hz <= 18) return;  // below hearing: what plays goes on
    urok_js_tone(hz);
  }
  void NoSound() override { urok_js_tone(0); }
  ~WebSpeaker() override { urok_js_tone(0); }
};

}  // namespace

std::unique_ptr<Speaker> MakeSpeaker() { return std::make_unique<WebSpeaker>(); }

}  // namespace urok::web
