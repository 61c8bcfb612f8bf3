// Speed of the simulators' runs: one whole run of gain_loop (frame, model and drawing) over
// 32,768 samples, and the gain loop model alone per sample.
#include <benchmark/benchmark.h>

#include "bench/model_bench.h"
#include "bench/support/simulator_screen.h"
#include "models/gain_loop/gain_loop.h"
#include "workbench/workbench.h"

namespace {

// One run as the main program does it: frame, reset, every sample computed and drawn. The
// default gains alternate between 1 and 0, so every sample has a 60-pixel riser.
void BM_GainLoopRun(benchmark::State& state) {
  const auto samples = static_cast<double>(state.range(0));
  bench_support::SimulatorScreen bench(0.5, 0.5 * samples);
  ModelInit();
  for (auto _ : state) {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    PlotResponse();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GainLoopRun)->Arg(32768)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The model alone: one ModelStep per sample, with F3 so that the output settles at 2/3.
void BM_GainLoopModelStep(benchmark::State& state) {
  bench_support::SimulatorScreen bench(0.5, 10);
  ModelInit();
  ModelKey(61);
  constexpr std::int32_t kSamples = 4096;
  for (auto _ : state) {
    ModelReset();
    for (std::int32_t k = 0; k < kSamples; ++k) benchmark::DoNotOptimize(ModelStep(k));
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_GainLoopModelStep);

// The model alone over a whole 32,768-sample step run at the defaults (1, 0, 1, 0, ...).
void BM_GainLoopStepRun(benchmark::State& state) {
  bench_support::SimulatorScreen bench(0.5, 10);
  ModelInit();
  StepRun(state);
}
BENCHMARK(BM_GainLoopStepRun)->Unit(benchmark::kMicrosecond);

// The same through the per-run loop; with F3 too, where the output settles at 2/3.
void BM_GainLoopLoopRun(benchmark::State& state) {
  bench_support::SimulatorScreen bench(0.5, 10);
  ModelInit();
  if (state.range(0) != 0) ModelKey(61);
  LoopRun(state);
}
BENCHMARK(BM_GainLoopLoopRun)->ArgName("F3")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A step run of 10^7 samples at the defaults, T = 0.1 s (1, 0, 1, 0, ...).
BENCHMARK_CAPTURE(LongRun, GainLoop, 0.1)->Apply(LongRunArguments);

}  // namespace

BENCHMARK_MAIN();
