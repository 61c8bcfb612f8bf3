#include "models/deadtime_loop/deadtime_loop.h"

#include <cstdint>

#include "platform/crt.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

Real ForwardGain;
Real FeedbackGain;

namespace {
using crt::kF1, crt::kF2, crt::kF3, crt::kF4, crt::kF5, crt::kF6;

// Half the line's 100 samples: a doubled Tt never spans more than the line holds.
Real DoubleWithinLine(Real tt) {
  return Real(100.0 / 2.0) * RunParams.SampleTime >= tt ? tt * Real(2.0) : tt;
}

constexpr ModelParameterRow kRows[] = {
    {.name = "ForwardGain",
     .initial = 1.0,
     .downKey = kF1,
     .upKey = kF2,
     .keyHelp = "halve / double ForwardGain",
     .get = [] { return ForwardGain; },
     .set = [](Real gain) { ForwardGain = gain; },
     .down = Halve,
     .up = Double},
    {.name = "Tt",
     .unit = "s",
     .initial = 1.0,
     .downKey = kF3,
     .upKey = kF4,
     .keyHelp = "halve / double the dead time Tt (doubling only while Tt <= 50 T)",
     .get = [] { return DeadTimeLine.Tt; },
     .set = [](Real tt) { DeadTimeLine.Tt = tt; },
     .down = Halve,
     .up = DoubleWithinLine},
    {.name = "FeedbackGain",
     .initial = 0.8,
     .downKey = kF5,
     .upKey = kF6,
     .keyHelp = "halve / double FeedbackGain",
     .get = [] { return FeedbackGain; },
     .set = [](Real gain) { FeedbackGain = gain; },
     .down = Halve,
     .up = Double},
};
}  // namespace

constexpr ModelTable kDeadtimeLoopTable{"deadtime_loop", kRows};

void ModelInit() {
  SetInitialValues(kDeadtimeLoopTable);
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kDeadtimeLoopTable, key);
}

void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  DeadTimeLine.Buf.Clear();
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  // Signals[3] still holds the fed-back signal of the previous sample.
  Signals[1] = RunParams.LoopInput - Signals[3];
  RunParams.LoopOutput = ForwardGain * Signals[1];
  Signals[2] = DeadTimeStep(RunParams.LoopOutput);
  Signals[3] = FeedbackGain * Signals[2];
  return RunParams.LoopOutput;
}

namespace {

// The state goes back to the records out of line: kept apart, the compiler holds each value in
// a register of its own through the loop rather than packing them for the stores.
[[gnu::noinline]] void StoreState(double u, double y, double s1, double s2, double s3) {
  RunParams.LoopInput = u;
  RunParams.LoopOutput = y;
  Signals[1] = s1;
  Signals[2] = s2;
  Signals[3] = s3;
}

// ModelRun's loop; Delayed: the dead-time line delays by n >= 1 samples, through `ring`.
template <bool Delayed, typename Excitation>
SampleIndex RunDeadTimeLoop(const Excitation& excite, SampleIndex first, SampleIndex count,
                            Real* out, DeadTimeRing* ring) {
  const sys::Factor forward(ForwardGain.Value());
  const sys::Factor feedback(FeedbackGain.Value());
  double u = RunParams.LoopInput.Value();
  double y = RunParams.LoopOutput.Value();
  double s1 = Signals[1].Value();
  double s2 = Signals[2].Value();
  double s3 = Signals[3].Value();
  SampleIndex done = 0;
  for (; done < count; ++done) {
    // The sample's values, kept only once all of them are known: a sample that would end the
    // program leaves the state as after the sample before.
    double uk, s1k, yk, s3k;
    if (!excite.At(first + done, uk) || !sys::CheckedDifference(uk, s3, s1k) ||
        !forward.Times(s1k, yk)) [[unlikely]] {
      break;
    }
    double s2k = yk;
    if constexpr (Delayed) s2k = ring->Oldest();
    if (!feedback.Times(s2k, s3k)) [[unlikely]]
      break;
    u = uk;
    s1 = s1k;
    y = yk;
    if constexpr (Delayed) ring->Push(yk);
    s2 = s2k;
    s3 = s3k;
    out[done] = yk;
  }
  StoreState(u, y, s1, s2, s3);
  return done;
}

}  // namespace

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  int n = 0;
  if (!DeadTimeDelay(n)) return 0;
  if (n == 0) {
    return WithExcitation([&](const auto& excite) {
      return RunDeadTimeLoop<false>(excite, first, count, out, nullptr);
    });
  }
  DeadTimeRing ring(n);
  const SampleIndex done = WithExcitation(
      [&](const auto& excite) { return RunDeadTimeLoop<true>(excite, first, count, out, &ring); });
  ring.Store();
  return done;
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kDeadtimeLoopTable);
}
