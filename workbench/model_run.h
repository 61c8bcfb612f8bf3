// The stepping of a loop model: the excitation and a model's arithmetic of one sample, run in
// the two ways the model offers them (ModelStep sample by sample on the records, ModelRun in a
// loop with the state in locals), and the driver that hands a run's outputs, batch by batch, to
// the plotter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/real_run.h"
#include "platform/service.h"
#include "workbench/model.h"

// Excite(k), one type per kind of excitation, so that a model's loop is compiled once for each
// kind with its u(k) inlined. Each At<A>(k, u) sets u := Excite(k) with the operations of A
// (sys::Stepping or sys::Running, platform/real_run.h).
struct StepExcitation {
  template <typename A>
  [[nodiscard]] bool At(SampleIndex, double& u) const {
    u = 1.0;
    return true;
  }
};

struct ImpulseExcitation {
  template <typename A>
  [[nodiscard]] bool At(SampleIndex k, double& u) const {
    if (k != 1) [[likely]] {
      u = 0.0;
      return true;
    }
    return A::Quotient(1.0, RunParams.SampleTime.Value(), u);
  }
};

struct RampExcitation {
  sys::Factor sampleTime{RunParams.SampleTime.Value()};  // u(k) = k T

  template <typename A>
  [[nodiscard]] bool At(SampleIndex k, double& u) const {
    return A::Times(sampleTime, static_cast<double>(k), u);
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

// A model's ModelStep and ModelRun are StepLoop and RunLoop of its loop: a type that holds the
// loop's arithmetic once, as templates over the operations A, and offers
//   State                         the values one sample leaves for the next (and the records
//                                 hold), y(k) among them as the field y;
//   Load(), Store(state)          the state from the records and back into them;
//   Begin<A>()                    the run's coefficients that can fail, formed from the
//                                 parameters (a loop whose coefficients cannot has none);
//   Sample<A>(u, before, after)   one sample with input u: after := the state after it, from
//                                 the state before it; declared [[gnu::always_inline]], as the
//                                 page's compiler would otherwise call it once per sample and
//                                 pass both states through memory (2 to 3 times the time).
// Under sys::Running the last two return false where the per-sample code would end the program,
// and Sample then leaves everything of the loop as it was.

namespace model_run_detail {

template <typename A, typename Loop>
[[nodiscard]] bool Begin(Loop& loop) {
  if constexpr (requires { loop.template Begin<A>(); }) {
    return loop.template Begin<A>();
  } else {
    return true;
  }
}

}  // namespace model_run_detail

// ModelStep(k): the loop on the model's records, ending the program at a fault.
template <typename Loop>
Real StepLoop(Loop loop, SampleIndex k) {
  const double u = Excite(k).Value();
  typename Loop::State after;
  // Stepping's operations end the program rather than fail.
  (void)(model_run_detail::Begin<sys::Stepping>(loop) &&
         loop.template Sample<sys::Stepping>(u, Loop::Load(), after));
  Loop::Store(after);
  return after.y;
}

namespace model_run_detail {

// Out of line, and given a copy of the loop's state: the state itself then never needs an
// address, and the compiler holds each of its values in a register of its own through the loop
// rather than in memory for the stores.
template <typename Loop>
[[gnu::noinline]] void StoreState(const typename Loop::State& state) {
  Loop::Store(state);
}

// The loop and the excitation are taken by value: as locals of their own, their constants stay
// in registers, where through a reference every store of an output might have changed them.
template <typename Loop, typename Excitation>
SampleIndex RunSamples(const Loop loop, const Excitation excite, SampleIndex first,
                       SampleIndex count, Real* out) {
  typename Loop::State state = Loop::Load();
  SampleIndex done = 0;
  for (; done < count; ++done) {
    // The sample's values, kept only once all of them are known: a sample that would end the
    // program leaves the state as after the sample before.
    double u = 0.0;
    typename Loop::State next;
    if (!excite.template At<sys::Running>(first + done, u) ||
        !loop.template Sample<sys::Running>(u, state, next)) [[unlikely]] {
      break;
    }
    state = next;
    out[done] = state.y;
  }
  const typename Loop::State last = state;
  StoreState<Loop>(last);
  return done;
}

}  // namespace model_run_detail

// ModelRun(first, count, out): the loop with its state in locals, one compiled loop for each
// kind of excitation.
template <typename Loop>
SampleIndex RunLoop(Loop loop, SampleIndex first, SampleIndex count, Real* out) {
  if (!model_run_detail::Begin<sys::Running>(loop)) return 0;
  return WithExcitation([&](const auto& excite) {
    return model_run_detail::RunSamples(loop, excite, first, count, out);
  });
}

// The most samples one ModelRun call computes for StepSamples.
inline constexpr SampleIndex kRunBatch = 1024;

// Samples first .. first + count - 1 of a run, computed by ModelRun in batches of `batch`
// (at most kRunBatch), handed to sink(k, outputs, n) in order: the outputs of samples k .. k +
// n - 1. A sample that ModelRun leaves is stepped by ModelStep, so a fault ends the program at
// that sample, after the samples before it have reached the sink, as in a run stepped sample
// by sample.
template <typename Sink>
void StepSamples(SampleIndex first, SampleIndex count, Sink&& sink, SampleIndex batch = kRunBatch) {
  batch = std::clamp<SampleIndex>(batch, 1, kRunBatch);
  std::array<Real, kRunBatch> outputs;
  const SampleIndex end = first + count;
  for (SampleIndex k = first; k < end;) {
    const SampleIndex wanted = std::min(batch, end - k);
    const SampleIndex done = ModelRun(k, wanted, outputs.data());
    if (done > 0) sink(k, static_cast<const Real*>(outputs.data()), done);
    // A run of many samples keeps its front end live: the curve shows as it grows.
    platform::CountWork(static_cast<std::int32_t>(done));
    k += done;
    if (done < wanted) {
      const Real y = ModelStep(k);
      sink(k, &y, SampleIndex{1});
      ++k;
    }
  }
}
