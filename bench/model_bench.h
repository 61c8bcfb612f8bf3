// Cost of one sample of the loop model linked into the benchmark: ModelStep as the plotter
// calls it, k rising from 0, with a ModelReset whenever k would leave its 16-bit range.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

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
