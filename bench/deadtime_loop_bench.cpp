// Cost per sample of deadtime_loop's model, at its default dead time of ten samples and at
// the longest dead time the line holds.
#include "bench/model_bench.h"
#include "blocks/dead_time.h"

namespace {

// The default dead time of 1 s at sampling time T.
void StepDeadTimeLoop(benchmark::State& state, double sampleTime, int expectedDelay) {
  RunParams.SampleTime = sampleTime;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != expectedDelay) {
    state.SkipWithError("unexpected dead time");
    return;
  }
  StepModel(state);
}

void BM_DeadTimeLoopStepDefaults(benchmark::State& state) {
  StepDeadTimeLoop(state, 0.1, 10);
}
BENCHMARK(BM_DeadTimeLoopStepDefaults);

void BM_DeadTimeLoopStepDeadTime100(benchmark::State& state) {
  StepDeadTimeLoop(state, 0.01, 100);
}
BENCHMARK(BM_DeadTimeLoopStepDeadTime100);

}  // namespace

BENCHMARK_MAIN();
