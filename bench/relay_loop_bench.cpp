// Cost per sample of relay_loop's model, at its default dead time of one sample and at the
// longest dead time the line holds.
#include "bench/model_bench.h"
#include "blocks/dead_time.h"

namespace {

// The default dead time of 0.1 s at sampling time T.
void StepRelayLoop(benchmark::State& state, double sampleTime, int expectedDelay) {
  RunParams.SampleTime = sampleTime;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != expectedDelay) {
    state.SkipWithError("unexpected dead time");
    return;
  }
  StepModel(state);
}

void BM_RelayLoopStepDefaults(benchmark::State& state) {
  StepRelayLoop(state, 0.1, 1);
}
BENCHMARK(BM_RelayLoopStepDefaults);

void BM_RelayLoopStepDeadTime100(benchmark::State& state) {
  StepRelayLoop(state, 0.001, 100);
}
BENCHMARK(BM_RelayLoopStepDeadTime100);

}  // namespace

BENCHMARK_MAIN();
