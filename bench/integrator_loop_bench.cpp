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

}  // namespace

BENCHMARK_MAIN();
