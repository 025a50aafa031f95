#include "runtime/graphics_on_top.h"

namespace urok {

GraphicsOnTop::GraphicsOnTop(TextScreen& screen, Graph& graph) : screen_(screen), graph_(graph) {
  screen_.SetWaitObserver(this);
  keys_ = graph_.InputFd();
  if (keys_ >= 0) screen_.AddInput(keys_);
}

GraphicsOnTop::~GraphicsOnTop() {
  if (keys_ >= 0) screen_.RemoveInput(keys_);
  screen_.SetWaitObserver(nullptr);
}

void GraphicsOnTop::BeforeWait(bool keyboard) {
  graph_.Present(keyboard);
  if (graph_.DisplayLost()) throw GraphicsLost{};
}

}  // namespace urok
