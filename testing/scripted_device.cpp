/*
 * Plays queued key bytes against a virtual clock: Type appends to the script, and WaitKeys decodes
 * what is due and moves the clock forward instead of sleeping.
 */
#include "testing/scripted_device.h"

#include <algorithm>

namespace urok {

void ScriptedDevice::Type(std::string_view bytes, std::int64_t at_ms) {
  script_.push_back({std::string(bytes), at_ms});
}

bool ScriptedDevice::WaitKeys(std::int64_t deadline_ms, std::vector<int>& keys) {
  const std::size_t before = keys.size();
  // Everything whose time has come, in the order typed.
  while (!script_.empty() && script_.front().at != kWhenAsked && script_.front().at <= now_) {
    decoder_.Feed(script_.front().bytes, keys);
    decoder_.Flush(keys);
    script_.pop_front();
  }
  if (keys.size() > before) return true;
  if (!script_.empty()) {
    const Typed& next = script_.front();
    // From time 0, an entry at 50 arrives under a deadline of 100 and sets the clock to 50; under
    // a deadline of 30 it stays queued and the clock stops at 30.
    const bool due = next.at == kWhenAsked ? deadline_ms == kForever : next.at <= deadline_ms;
    if (due) {
      if (next.at != kWhenAsked) now_ = std::max(now_, next.at);
      decoder_.Feed(next.bytes, keys);
      decoder_.Flush(keys);
      script_.pop_front();
      return true;
    }
  }
  if (deadline_ms != kForever) now_ = std::max(now_, deadline_ms);
  // False means that no keys came and the script is used up.
  return !script_.empty();
}

}  // namespace urok
