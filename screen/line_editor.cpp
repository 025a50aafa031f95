/*
 * Turns each key code into a change of the typed line and the matching echo. The previous line
 * serves as a template that Ctrl-D and Ctrl-F copy from.
 */
#include "screen/line_editor.h"

#include <algorithm>

#include "screen/keys.h"

namespace urok {

std::string LineEditor::Take(std::size_t count) {
  // The current length is the copy position: after "abcd", with "xy" typed, Ctrl-F adds "cd".
  if (previous_.size() <= line_.size()) return {};
  const std::size_t room = kMaxLength - line_.size();
  count = std::min({count, previous_.size() - line_.size(), room});
  return previous_.substr(line_.size(), count);
}

LineEditor::Step LineEditor::Apply(int key) {
  Step step;
  switch (key) {
    case key::kEnter:
      // line_ keeps its text until Begin, so the caller can still read it.
      previous_ = line_;
      step.done = true;
      return step;
    case key::kBackspace:
    case key::kCtrlS:
      if (!line_.empty()) {
        line_.pop_back();
        step.erase = 1;
      }
      return step;
    case key::kEsc:
    case key::kCtrlA:
      step.erase = line_.size();
      line_.clear();
      return step;
    case key::kCtrlD:
      step.insert = Take(1);
      break;
    case key::kCtrlF:
      step.insert = Take(kMaxLength);
      break;
    default:
      // Other control keys, extended keys and Ctrl-Z do nothing.
      if (key < 0x20 || key > 0xFF) return step;
      if (line_.size() < kMaxLength) step.insert = std::string(1, static_cast<char>(key));
      break;
  }
  line_ += step.insert;
  return step;
}

}  // namespace urok
