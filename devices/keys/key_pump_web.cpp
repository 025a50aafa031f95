// The pump of the browser build: the page's key queue is its one source, and
// a wait lets the browser run until a key comes or the deadline passes. A
// page has no descriptors and no signals: Ctrl-C and the page's Stop button
// come as the key Ctrl-C.
#include "devices/keys/key_pump.h"
#include "devices/web/page.h"
#include "screen/input_decoder.h"

namespace urok {

struct KeyPump::State {
  InputDecoder decoder{InputDecoder::Timing::kStream};
};

KeyPump::KeyPump() : state_(std::make_unique<State>()) {}

KeyPump::~KeyPump() = default;

std::int64_t KeyPump::NowMs() const { return web::Page::Get().NowMs(); }

void KeyPump::Add(KeySource& /*source*/) {}

void KeyPump::Remove(KeySource& /*source*/) {}

std::size_t KeyPump::source_count() const { return 0; }

void KeyPump::Watch(Signals /*signals*/) {}

void KeyPump::OnSignals(SignalHandler /*handler*/) {}

std::uint64_t KeyPump::TakeSignals() { return 0; }

int KeyPump::TakeEndingSignal() { return 0; }

void KeyPump::StopSelf() {}

bool KeyPump::BreakRequested() { return false; }

bool KeyPump::break_pending() const { return false; }

bool KeyPump::AllEnded() const { return false; }

KeyPump::Woke KeyPump::Wait(std::int64_t deadline_ms, std::vector<int>& keys) {
  // A paste of any length is taken a few thousand keys at a time, the rest
  // left queued in the page.
  constexpr std::size_t kKeysAtOnce = 4096;
  web::Page& page = web::Page::Get();
  const std::size_t before = keys.size();
  for (;;) {
    // A key's bytes are decoded as one stream even when a long one (a paste)
    // comes in pieces; once they end, an Esc alone is the Esc key at once.
    std::string bytes;
    bool ends = false;
    while (keys.size() - before < kKeysAtOnce && page.TakeKey(bytes, ends)) {
      state_->decoder.Feed(bytes, keys);
      if (ends) state_->decoder.Flush(keys);
    }
    const std::int64_t now = NowMs();
    if (keys.size() > before) return Woke::kKeys;
    if (now >= deadline_ms) return Woke::kDeadline;
    // The page keeps the blink and the cursor going by itself meanwhile.
    page.WaitForKey(deadline_ms == kForever ? -1 : deadline_ms - now);
  }
}

}  // namespace urok
