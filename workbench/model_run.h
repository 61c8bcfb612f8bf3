// The per-run stepping of a loop model: what a model's ModelRun uses (the excitation with its
// invariants worked out once), and the driver that feeds a run's outputs, sample by sample, to
// the plotter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/real_run.h"
#include "platform/service.h"
#include "workbench/model.h"

// Excite(k) for a ModelRun, one type per kind of excitation, so that a model's loop is compiled
// once for each kind with its u(k) inlined: the same values, the invariants formed once. Each
// At(k, u) sets u := Excite(k) and returns false where Excite would end the program.
struct StepExcitation {
  [[nodiscard]] bool At(SampleIndex, double& u) const {
    u = 1.0;
    return true;
  }
};

struct ImpulseExcitation {
  double height = 0.0;  // 1 / T
  bool valid = sys::CheckedQuotient(1.0, RunParams.SampleTime.Value(), height);

  [[nodiscard]] bool At(SampleIndex k, double& u) const {
    if (k != 1) [[likely]] {
      u = 0.0;
      return true;
    }
    u = height;
    return valid;
  }
};

struct RampExcitation {
  sys::Factor sampleTime{RunParams.SampleTime.Value()};  // u(k) = k T

  [[nodiscard]] bool At(SampleIndex k, double& u) const {
    return sampleTime.Times(static_cast<double>(k), u);
  }
};

// body(excitation) with the excitation of RunParams as one of the types above.
template <typename Body>
auto WithExcitation(Body&& body) {
  switch (RunParams.Excitation) {
    case ExcitationKind::Impulse:
      return body(ImpulseExcitation{});
    case ExcitationKind::Ramp:
      return body(RampExcitation{});
    case ExcitationKind::Step:
      break;
  }
  return body(StepExcitation{});
}

// The most samples one ModelRun call computes for StepSamples.
inline constexpr SampleIndex kRunBatch = 1024;

// Samples first .. first + count - 1 of a run, computed by ModelRun in batches of `batch`
// (at most kRunBatch), each output handed to sink(k, y) in order. A sample that ModelRun
// leaves is stepped by ModelStep, so a fault ends the program at that sample, after the
// samples before it have reached the sink, as in a run stepped sample by sample.
template <typename Sink>
void StepSamples(SampleIndex first, SampleIndex count, Sink&& sink, SampleIndex batch = kRunBatch) {
  batch = std::clamp<SampleIndex>(batch, 1, kRunBatch);
  std::array<Real, kRunBatch> outputs;
  const SampleIndex end = first + count;
  for (SampleIndex k = first; k < end;) {
    const SampleIndex wanted = std::min(batch, end - k);
    const SampleIndex done = ModelRun(k, wanted, outputs.data());
    for (SampleIndex i = 0; i < done; ++i) sink(k + i, outputs[static_cast<std::size_t>(i)]);
    // A run of many samples keeps its front end live: the curve shows as it grows.
    platform::CountWork(static_cast<std::int32_t>(done));
    k += done;
    if (done < wanted) {
      sink(k, ModelStep(k));
      ++k;
    }
  }
}
