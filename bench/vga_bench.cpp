// VgaPlanar through the port-level adapter model: the largest vga_boxes figure drawn and
// erased, one vga_scroll step, and DrawLine per pixel.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "platform/runtime.h"
#include "vga/vga_planar.h"

namespace {

// A host with a virtual clock that never waits.
class BenchHost : public pc::Host {
 public:
  void WaitInput(pc::Machine&, pc::InputWait) override {}
  void AwaitEdge(pc::Machine&, pc::Nanos nextEdge) override {
    if (nextEdge > now_) now_ = nextEdge;
  }
  void Pace(pc::Machine&) override { now_ += pc::VgaAdapter::kFrameNanos; }
  pc::Nanos Now() const override { return now_; }

 private:
  pc::Nanos now_ = 0;
};

// A machine in the 640 x 480 mode, attached to the platform for the benchmark's run.
struct VgaMachine {
  BenchHost host;
  pc::Machine machine{host};
  platform::Runtime runtime{machine};
  VgaMachine() {
    platform::Attach(&runtime);
    machine.SetMode(pc::VideoMode::kVga640x480);
  }
  ~VgaMachine() { platform::Attach(nullptr); }
};

// vga_boxes' figure: the box's four runs and its two diagonals.
void DrawFigure(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                std::int16_t colour) {
  const auto right = static_cast<std::int16_t>(x + w);
  const auto bottom = static_cast<std::int16_t>(y + h);
  vga_planar::DrawHLine(x, y, w, colour);
  vga_planar::DrawVLine(x, y, h, colour);
  vga_planar::DrawHLine(x, bottom, w, colour);
  vga_planar::DrawVLine(right, y, h, colour);
  vga_planar::DrawLine(x, y, right, bottom, colour);
  vga_planar::DrawLine(x, bottom, right, y, colour);
}

// The first figure of a pass, drawn and erased under XOR over the static figure: the work
// between two retraces, twice.
void BM_BoxesFigureDrawAndErase(benchmark::State& state) {
  VgaMachine m;
  DrawFigure(0, 0, 639, 479, 7);
  vga_planar::SetXorWrite();
  for (auto _ : state) {
    DrawFigure(0, 0, 639, 479, 9);
    DrawFigure(0, 0, 639, 479, 9);
  }
  benchmark::DoNotOptimize(m.machine.Vga().GetPixel(0, 0));
}
BENCHMARK(BM_BoxesFigureDrawAndErase)->Unit(benchmark::kMicrosecond);

// One step of vga_scroll: both blocks, 30 x 179 byte copies each.
void BM_ScrollStep(benchmark::State& state) {
  VgaMachine m;
  vga_planar::DrawLine(200, 70, 416, 230, 15);
  vga_planar::DrawLine(200, 414, 416, 254, 15);
  for (auto _ : state) {
    vga_planar::ScrollBlockDown(192, 60, 30, 180);
    vga_planar::ScrollBlockUp(192, 240, 30, 180);
  }
  state.SetItemsProcessed(state.iterations() * 2 * 30 * 179);
  benchmark::DoNotOptimize(m.machine.Vga().GetPixel(300, 239));
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

// The screen diagonal, 640 pixels; items are pixels.
void BM_DrawLinePerPixel(benchmark::State& state) {
  VgaMachine m;
  vga_planar::SetXorWrite();
  for (auto _ : state) vga_planar::DrawLine(0, 0, 639, 479, 5);
  state.SetItemsProcessed(state.iterations() * 640);
  state.counters["time_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 640,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(m.machine.Vga().GetPixel(0, 0));
}
BENCHMARK(BM_DrawLinePerPixel);

}  // namespace
