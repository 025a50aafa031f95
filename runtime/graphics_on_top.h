// Graphics shown over a text program's screen, as on a PC where the graphics
// mode takes the whole monitor.
#pragma once

#include "graphics/graph.h"
#include "screen/text_screen.h"

namespace urok {

// Thrown out of a wait of the text screen when the graphics display has gone
// away by itself (its viewer died): waiting on would leave the user at a
// blank terminal with nothing to answer.
struct GraphicsLost {};

// While it lives (and graph is active), the graphics frame is what the user
// sees: it is shown before every wait of the text screen, the text screen
// takes no shots. Keys typed in the graphics display are in the text screen's
// keyboard stream while the display is open: the run's key pump reads them
// (see MakeGraph). Start it after InitGraph succeeded and end it before
// CloseGraph.
class GraphicsOnTop final : public WaitObserver {
 public:
  GraphicsOnTop(TextScreen& screen, Graph& graph);
  ~GraphicsOnTop() override;
  GraphicsOnTop(const GraphicsOnTop&) = delete;
  GraphicsOnTop& operator=(const GraphicsOnTop&) = delete;

  void BeforeWait(bool keyboard) override;
  bool TextVisible() const override { return !graph_.IsActive(); }

 private:
  TextScreen& screen_;
  Graph& graph_;
};

}  // namespace urok
