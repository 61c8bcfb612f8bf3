// Cost of relay_loop: its model per sample, at its default dead time of one sample and at the
// longest dead time the line holds, and one whole run with the frame and the drawing.
#include "bench/model_bench.h"
#include "bench/support/simulator_screen.h"
#include "workbench/workbench.h"

namespace {

void BM_RelayLoopStepDefaults(benchmark::State& state) {
  StepWithDeadTime(state, 0.1, 1);
}
BENCHMARK(BM_RelayLoopStepDefaults);

void BM_RelayLoopStepDeadTime100(benchmark::State& state) {
  StepWithDeadTime(state, 0.001, 100);
}
BENCHMARK(BM_RelayLoopStepDeadTime100);

// A whole 32,768-sample step run of the model at the defaults, T = 0.1 s.
void BM_RelayLoopStepRun(benchmark::State& state) {
  RunParams.SampleTime = 0.1;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  StepRun(state);
}
BENCHMARK(BM_RelayLoopStepRun)->Unit(benchmark::kMicrosecond);

// The same run through the per-run loop, and with the longest dead time the line holds.
void BM_RelayLoopLoopRun(benchmark::State& state) {
  RunParams.SampleTime = state.range(0) == 1 ? 0.1 : 0.001;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != state.range(0)) return state.SkipWithError("unexpected dead time");
  LoopRun(state);
}
BENCHMARK(BM_RelayLoopLoopRun)->ArgName("n")->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// One whole run as the main program makes it: frame, reset, every sample computed and drawn,
// over the 32,768 samples a run can have; the limit cycle gives a riser at most samples.
void BM_RelayLoopRun(benchmark::State& state) {
  bench_support::SimulatorScreen screen(0.1, 0.1 * 32768);
  ModelInit();
  for (auto _ : state) {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    PlotResponse();
  }
  state.SetItemsProcessed(state.iterations() * 32768);
}
BENCHMARK(BM_RelayLoopRun)->Unit(benchmark::kMicrosecond);

// A step run of 10^7 samples at the defaults, T = 0.1 s (the limit cycle).
BENCHMARK_CAPTURE(LongRun, RelayLoop, 0.1)->Apply(LongRunArguments);

}  // namespace

BENCHMARK_MAIN();
