// Cost per sample of integrator_loop's model.
#include "bench/model_bench.h"

namespace {

void BM_IntegratorLoopStepDefaults(benchmark::State& state) {
  RunParams.SampleTime = 0.1;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  StepModel(state);
}
BENCHMARK(BM_IntegratorLoopStepDefaults);

// Whole 32,768-sample runs at the defaults, T = 0.1 s: a step, and an impulse, whose response
// settles after about 10,000 samples into values near the smallest normal real.
void BM_IntegratorLoopStepRun(benchmark::State& state) {
  RunParams.SampleTime = 0.1;
  RunParams.Excitation = static_cast<ExcitationKind>(state.range(0));
  ModelInit();
  StepRun(state);
}
BENCHMARK(BM_IntegratorLoopStepRun)
    ->ArgName("excitation")
    ->Arg(static_cast<int>(ExcitationKind::Step))
    ->Arg(static_cast<int>(ExcitationKind::Impulse))
    ->Unit(benchmark::kMicrosecond);

// The same runs through the per-run loop.
void BM_IntegratorLoopRun(benchmark::State& state) {
  RunParams.SampleTime = 0.1;
  RunParams.Excitation = static_cast<ExcitationKind>(state.range(0));
  ModelInit();
  LoopRun(state);
}
BENCHMARK(BM_IntegratorLoopRun)
    ->ArgName("excitation")
    ->Arg(static_cast<int>(ExcitationKind::Step))
    ->Arg(static_cast<int>(ExcitationKind::Impulse))
    ->Unit(benchmark::kMicrosecond);

// A step run of 10^7 samples at the defaults, T = 0.1 s.
BENCHMARK_CAPTURE(LongRun, IntegratorLoop, 0.1)->Apply(LongRunArguments);

}  // namespace

BENCHMARK_MAIN();
