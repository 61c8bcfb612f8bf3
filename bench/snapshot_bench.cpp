// Writing the displayed 640 x 480 screen as a PNG snapshot (goal: 4 ms or less), for two
// screens: dac_ramp's sixteen colour bars, and a figure of lines in every colour such as
// vga_boxes and vga_scroll draw. The file's size is shown beside the time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "demos/program_main.h"
#include "hosts/outputs/snapshot.h"
#include "pc/machine.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "tests/support/test_host.h"

namespace {

// The screen dac_ramp shows while it waits for its first key.
pc::Frame BarsScreen() {
  testing_support::TestHost host;
  pc::Machine machine(host);
  platform::Runtime runtime(machine);
  platform::Attach(&runtime);
  try {
    ProgramMain();
  } catch (const sys::Termination&) {  // the keys are used up at the first wait
  }
  platform::Attach(nullptr);
  pc::Frame frame;
  machine.Render(frame);
  return frame;
}

// Nested rectangles and fans of lines in all sixteen colours.
pc::Frame LinesScreen() {
  testing_support::TestHost host;
  pc::Machine machine(host);
  platform::Runtime runtime(machine);
  platform::Attach(&runtime);
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, " ");
  for (int i = 0; i < 60; ++i) {
    graph::SetColor(i % 15 + 1);
    const int left = 4 * i, top = 3 * i, right = 639 - 4 * i, bottom = 479 - 3 * i;
    graph::Line(left, top, right, top);
    graph::Line(right, top, right, bottom);
    graph::Line(right, bottom, left, bottom);
    graph::Line(left, bottom, left, top);
    graph::Line(0, 8 * i, 639, 479 - 8 * i);
    graph::Line(11 * i, 0, 639 - 11 * i, 479);
  }
  platform::Attach(nullptr);
  pc::Frame frame;
  machine.Render(frame);
  return frame;
}

void WriteScreen(benchmark::State& state, const pc::Frame& frame) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "pc_snapshot_bench.png").string();
  std::string error;
  for (auto _ : state) {
    if (!hosts::WritePng(path, frame, error)) return state.SkipWithError(error.c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_PngBars(benchmark::State& state) {
  WriteScreen(state, BarsScreen());
}
BENCHMARK(BM_PngBars)->Unit(benchmark::kMillisecond);

void BM_PngLines(benchmark::State& state) {
  WriteScreen(state, LinesScreen());
}
BENCHMARK(BM_PngLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
