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

}  // namespace

BENCHMARK_MAIN();
