/*
 * Observes the text screen's waits for as long as the object lives, presenting the frame first and
 * then checking for a lost display.
 */
#include "runtime/graphics_on_top.h"

namespace urok {

GraphicsOnTop::GraphicsOnTop(TextScreen& screen, Graph& graph) : screen_(screen), graph_(graph) {
  screen_.SetWaitObserver(this);
}

GraphicsOnTop::~GraphicsOnTop() { screen_.SetWaitObserver(nullptr); }

void GraphicsOnTop::BeforeWait(bool keyboard) {
  graph_.Present(keyboard);
  if (graph_.DisplayLost()) throw GraphicsLost{};
}

}  // namespace urok
