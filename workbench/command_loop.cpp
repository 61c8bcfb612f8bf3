/*
 * Prompts on the status line and reads keys until one is accepted, hands extended keys to the view
 * and then to the model, and leaves the viewport on the plot area for the next drawing.
 */
#include "platform/crt.h"
#include "platform/graph.h"
#include "workbench/workbench.h"

namespace {

constexpr std::uint8_t kCtrlC = 3;

// x of the busy field, where "Eingabe:" ends the status line and "- BUSY -" replaces it.
constexpr std::int32_t kBusyX = 560;

void SetBusyField() {
  graph::SetViewPort(kBusyX, RunParams.MaxY - 8, RunParams.MaxX, RunParams.MaxY, graph::ClipOn);
}

}  // namespace

void CommandLoop(bool& quit) {
  SetBusyField();
  graph::ClearViewPort();
  graph::SetViewPort(0, RunParams.MaxY - 8, RunParams.MaxX, RunParams.MaxY, graph::ClipOn);
  bool handled = false;
  do {
    graph::MoveTo(8, 8);
    graph::OutText("Cursor  <-:t+  ->:t-  ^:y+  v:y- ");
    graph::OutText("   F1..F10:Parameter    e,E:ENDE    Eingabe:");
    handled = true;
    const std::uint8_t code = crt::ReadKey();
    // A 0 with no second code waiting falls through to the last branch, which prompts again.
    if (code == 0 && crt::KeyPressed()) {
      const std::uint8_t second = crt::ReadKey();
      ViewKey(second, handled);
      if (handled) ModelKey(second);
    } else if (code == kCtrlC || code == 'e' || code == 'E') {
      // `quit` is never set to false here, so the caller must initialise it.
      quit = true;
    } else {
      handled = false;
    }
  } while (!handled);
  SetBusyField();
  graph::ClearViewPort();
  graph::OutTextXY(0, 8, "- BUSY -");
  graph::SetViewPort(0, 0, RunParams.MaxX, 3 * RunParams.UnitHeight, graph::ClipOn);
}
