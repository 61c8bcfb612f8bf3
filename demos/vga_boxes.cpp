// vga_boxes: a grey frame with both diagonals around the screen, then rectangles with their
// diagonals shrinking from the screen's edge towards its centre, each drawn and erased under
// XOR in step with the vertical retrace, a new colour on every pass, until a key is found
// waiting between two passes.
#include <cstdint>

#include "demos/program_main.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "vga/vga_planar.h"

namespace {

constexpr std::int16_t kMaxX = 639;  // the screen's right edge
constexpr std::int16_t kMaxY = 479;  // the screen's bottom edge
constexpr std::int16_t kGrey = 7;
constexpr std::int16_t kLastTop = 220;  // the top-left corner of a pass's last figure

std::int16_t Add(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(a + b);
}

// The outline of the rectangle from (x, y) to (x + w, y + h): top, left, bottom, right edge.
// The corner (x + w, y + h) stays untouched and (x, y) is touched twice.
void DrawBox(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::int16_t colour) {
  vga_planar::DrawHLine(x, y, w, colour);
  vga_planar::DrawVLine(x, y, h, colour);
  vga_planar::DrawHLine(x, Add(y, h), w, colour);
  vga_planar::DrawVLine(Add(x, w), y, h, colour);
}

// The box and both its diagonals; the first diagonal covers the two corners the box leaves.
void DrawFigure(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                std::int16_t colour) {
  DrawBox(x, y, w, h, colour);
  vga_planar::DrawLine(x, y, Add(x, w), Add(y, h), colour);
  vga_planar::DrawLine(x, Add(y, h), Add(x, w), y, colour);
}

}  // namespace

int ProgramMain() {
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, " ");

  // The static figure, under the copy function that the mode switch leaves.
  DrawFigure(0, 0, kMaxX, kMaxY, kGrey);

  const std::int16_t step = 2;  // how far each side moves inwards per figure
  vga_planar::SetXorWrite();
  std::int16_t colour = 8;
  for (;;) {
    std::int16_t x0 = 0;
    std::int16_t y0 = 0;
    std::int16_t w = kMaxX;
    std::int16_t h = kMaxY;
    colour = Add(colour, 1);
    if (colour == 15) colour = 1;
    do {
      // Drawn just after one retrace starts and erased just after the next: each figure is on
      // the screen for one frame, and the screen is the static figure again after it.
      vga_planar::WaitRetrace();
      DrawFigure(x0, y0, w, h, colour);
      vga_planar::WaitRetrace();
      DrawFigure(x0, y0, w, h, colour);
      x0 = Add(x0, step);
      y0 = Add(y0, step);
      w = Add(w, static_cast<std::int16_t>(-2 * step));
      h = Add(h, static_cast<std::int16_t>(-2 * step));
    } while (y0 <= kLastTop);
    if (crt::KeyPressed()) break;
  }
  // The key stays unread, and the screen stays in graphics mode.
  return 0;
}
