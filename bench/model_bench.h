// Cost of one sample of the loop model linked into the benchmark: ModelStep as the plotter
// calls it, k rising from 0, with a ModelReset whenever k would leave its 16-bit range.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "blocks/dead_time.h"
#include "workbench/model.h"

inline void StepModel(benchmark::State& state) {
  ModelReset();
  std::int32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ModelStep(k));
    if (++k == 32767) {
      ModelReset();
      k = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The model of a loop with a dead-time line at sampling time `sampleTime`, its defaults set,
// stepped as above; refused unless the line then delays by `expectedDelay` samples.
// Only benchmarks that link the dead-time line call it.
inline void StepWithDeadTime(benchmark::State& state, double sampleTime, int expectedDelay) {
  RunParams.SampleTime = sampleTime;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != expectedDelay) {
    state.SkipWithError("unexpected dead time");
    return;
  }
  StepModel(state);
}
