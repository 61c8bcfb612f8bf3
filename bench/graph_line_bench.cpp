// Cost of Graph's Line: a line whose end point lies 2^30 pixels (or the whole 32-bit range)
// away must cost no more than drawing its visible part as a line of its own.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/idle_host.h"
#include "pc/machine.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace {

struct Screen {
  bench_support::IdleHost host;
  pc::Machine machine{host};
  platform::Runtime runtime{machine};
  explicit Screen(std::int16_t driver, std::int16_t mode) {
    platform::Attach(&runtime);
    graph::InitGraph(driver, mode, "");
  }
  ~Screen() { platform::Attach(nullptr); }
};

constexpr std::int32_t k30 = 1 << 30;

struct LineArgs {
  std::int32_t x1, y1, x2, y2;
};

void DrawRepeatedly(benchmark::State& state, std::int16_t driver, std::int16_t mode,
                    LineArgs line) {
  Screen screen(driver, mode);
  for (auto _ : state) {
    graph::Line(line.x1, line.y1, line.x2, line.y2);
    benchmark::ClobberMemory();
  }
}

// VGA 640 x 480: slope 3/4 through the whole screen, 640 visible pixels either way.
void BM_VgaVisibleSegment(benchmark::State& state) {
  DrawRepeatedly(state, graph::VGA, graph::VGAHi, {0, 0, 639, 479});
}
void BM_VgaEndPoint2Pow30Away(benchmark::State& state) {
  DrawRepeatedly(state, graph::VGA, graph::VGAHi, {0, 0, k30, k30 / 4 * 3});
}
// The diagonal of the 32-bit range: 480 visible pixels.
void BM_VgaVisibleDiagonal(benchmark::State& state) {
  DrawRepeatedly(state, graph::VGA, graph::VGAHi, {0, 0, 479, 479});
}
void BM_VgaInt32ExtremesDiagonal(benchmark::State& state) {
  DrawRepeatedly(state, graph::VGA, graph::VGAHi, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
}
// CGA 640 x 200: a tread across the screen.
void BM_CgaVisibleTread(benchmark::State& state) {
  DrawRepeatedly(state, graph::CGA, graph::CGAHi, {0, 100, 639, 100});
}
void BM_CgaTreadBothEndsFarAway(benchmark::State& state) {
  DrawRepeatedly(state, graph::CGA, graph::CGAHi, {-k30, 100, k30, 100});
}

BENCHMARK(BM_VgaVisibleSegment);
BENCHMARK(BM_VgaEndPoint2Pow30Away);
BENCHMARK(BM_VgaVisibleDiagonal);
BENCHMARK(BM_VgaInt32ExtremesDiagonal);
BENCHMARK(BM_CgaVisibleTread);
BENCHMARK(BM_CgaTreadBothEndsFarAway);

}  // namespace
