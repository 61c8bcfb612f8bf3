// vga_scroll: a line figure drawn in two halves, one above the other; after a key the upper
// half scrolls down and the lower half up, one line per step, until they join into one closed
// frame figure; another key ends the program.
#include <cstdint>

#include "demos/program_main.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/pacing.h"
#include "vga/vga_planar.h"

namespace {

// A line between two points of the grid; grid point (gx, gy) is pixel (200 + 12 gx, oy + 8 gy).
struct GridLine {
  std::int16_t gx1, gy1, gx2, gy2;
};

// The lower half, a U-shaped bar opening upwards, drawn first.
constexpr std::int16_t kLowerOy = 238;
constexpr GridLine kLowerHalf[] = {
    {3, 10, 0, 12},  {0, 12, 0, 4},   {0, 4, 3, 2},     {3, 2, 3, 10},  {3, 10, 18, 20},
    {18, 20, 18, 4}, {18, 4, 15, 2},  {15, 2, 15, 14},  {15, 14, 6, 8}, {6, 8, 6, 4},
    {6, 4, 3, 2},    {0, 12, 15, 22}, {15, 22, 18, 20}, {15, 2, 12, 4}, {12, 4, 12, 12},
};

// The upper half, a U-shaped bar opening downwards.
constexpr std::int16_t kUpperOy = 70;
constexpr GridLine kUpperHalf[] = {
    {0, 10, 15, 0},   {3, 12, 12, 6},   {6, 14, 12, 10},  {0, 10, 0, 18},   {3, 12, 3, 16},
    {6, 14, 6, 18},   {12, 6, 12, 18},  {15, 0, 15, 16},  {18, 2, 18, 18},  {3, 12, 6, 14},
    {15, 0, 18, 2},   {0, 18, 3, 16},   {3, 16, 6, 18},   {6, 18, 3, 20},   {3, 20, 0, 18},
    {12, 18, 15, 16}, {15, 16, 18, 18}, {18, 18, 15, 20}, {15, 20, 12, 18},
};

constexpr std::int16_t kLeft = 200;
constexpr std::int16_t kGridX = 12;
constexpr std::int16_t kGridY = 8;
constexpr std::int16_t kWhite = 15;

// The two scroll blocks, 30 bytes wide and 180 lines high, meeting between lines 239 and 240.
constexpr std::int16_t kBlockX = 192;
constexpr std::int16_t kUpperBlockY = 60;
constexpr std::int16_t kLowerBlockY = 240;
constexpr std::int16_t kBlockWidth = 30;
constexpr std::int16_t kBlockHeight = 180;
constexpr int kSteps = 42;

std::int16_t GridX(std::int16_t gx) {
  return static_cast<std::int16_t>(kLeft + kGridX * gx);
}
std::int16_t GridY(std::int16_t oy, std::int16_t gy) {
  return static_cast<std::int16_t>(oy + kGridY * gy);
}

template <std::size_t N>
void DrawHalf(const GridLine (&lines)[N], std::int16_t oy) {
  for (const GridLine& l : lines) {
    vga_planar::DrawLine(GridX(l.gx1), GridY(oy, l.gy1), GridX(l.gx2), GridY(oy, l.gy2), kWhite);
  }
}

}  // namespace

int ProgramMain() {
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, " ");

  DrawHalf(kLowerHalf, kLowerOy);
  DrawHalf(kUpperHalf, kUpperOy);

  std::uint8_t key = crt::ReadKey();
  for (int i = 0; i < kSteps; ++i) {
    vga_planar::ScrollBlockDown(kBlockX, kUpperBlockY, kBlockWidth, kBlockHeight);
    vga_planar::ScrollBlockUp(kBlockX, kLowerBlockY, kBlockWidth, kBlockHeight);
    // The program sets no pace of its own; each step is shown for about one frame.
    platform::PaceFrame();
  }
  key = crt::ReadKey();
  static_cast<void>(key);
  return 0;
}
