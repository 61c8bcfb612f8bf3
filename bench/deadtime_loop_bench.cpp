// Cost per sample of deadtime_loop's model, at its default dead time of ten samples and at
// the longest dead time the line holds.
#include "bench/model_bench.h"

namespace {

void BM_DeadTimeLoopStepDefaults(benchmark::State& state) {
  StepWithDeadTime(state, 0.1, 10);
}
BENCHMARK(BM_DeadTimeLoopStepDefaults);

void BM_DeadTimeLoopStepDeadTime100(benchmark::State& state) {
  StepWithDeadTime(state, 0.01, 100);
}
BENCHMARK(BM_DeadTimeLoopStepDeadTime100);

// Whole 32,768-sample step runs at the defaults, with a dead time of 10 samples (T = 0.1 s)
// and of 100 samples (T = 0.01 s).
void BM_DeadTimeLoopStepRun(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  RunParams.SampleTime = 1.0 / delay;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != delay) return state.SkipWithError("unexpected dead time");
  StepRun(state);
}
BENCHMARK(BM_DeadTimeLoopStepRun)->ArgName("n")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same runs through the per-run loop, and with no delay and a delay of one sample.
void BM_DeadTimeLoopRun(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  RunParams.SampleTime = delay == 0 ? 4.0 : 1.0 / delay;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != delay) return state.SkipWithError("unexpected dead time");
  LoopRun(state);
}
BENCHMARK(BM_DeadTimeLoopRun)
    ->ArgName("n")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

// A step run of 10^7 samples at the defaults, T = 0.1 s (n = 10).
BENCHMARK_CAPTURE(LongRun, DeadTimeLoop, 0.1)->Apply(LongRunArguments);

}  // namespace

BENCHMARK_MAIN();
