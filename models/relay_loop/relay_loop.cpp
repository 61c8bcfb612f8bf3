#include "models/relay_loop/relay_loop.h"

#include <cstdint>

#include "platform/crt.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

namespace {
using crt::kF1, crt::kF2, crt::kF3, crt::kF4, crt::kF5, crt::kF6, crt::kF7, crt::kF8, crt::kF9,
    crt::kF10;

// The thresholds and the levels move in steps of 0.2 and stay symmetric about 0.
constexpr double kStep = 0.2;

Real StepDownToZero(Real value) {
  return value < Real(kStep) ? Real(0.0) : value - Real(kStep);
}

void SetXOn(Real xOn) {
  TwoPointBlock.XOn = xOn;
  TwoPointBlock.XOff = -TwoPointBlock.XOn;
}

void SetYHigh(Real yHigh) {
  TwoPointBlock.YHigh = yHigh;
  TwoPointBlock.YLow = -TwoPointBlock.YHigh;
}

Real StepUp(Real value) {
  return value + Real(kStep);
}

// Half the line's 100 samples: a doubled Tt never spans more than the line holds.
Real DoubleWithinLine(Real tt) {
  return Real(50.0) * RunParams.SampleTime >= tt ? tt * Real(2.0) : tt;
}

constexpr ModelParameterRow kRows[] = {
    {.name = "XOn",
     .initial = 0.2,
     .note = "(XOff = -0.2)",
     .downKey = kF1,
     .upKey = kF2,
     .keyHelp = "XOn down by 0.2 (not below 0) / up by 0.2 (XOff = -XOn)",
     .get = [] { return TwoPointBlock.XOn; },
     .set = SetXOn,
     .down = StepDownToZero,
     .up = StepUp},
    {.name = "YHigh",
     .initial = 1.0,
     .note = "(YLow = -1)",
     .downKey = kF3,
     .upKey = kF4,
     .keyHelp = "YHigh down by 0.2 (not below 0) / up by 0.2 (YLow = -YHigh)",
     .get = [] { return TwoPointBlock.YHigh; },
     .set = SetYHigh,
     .down = StepDownToZero,
     .up = StepUp},
    {.name = "Tt",
     .unit = "s",
     .initial = 0.1,
     .downKey = kF5,
     .upKey = kF6,
     .keyHelp = "halve / double the dead time Tt (doubling only while Tt <= 50 T)",
     .get = [] { return DeadTimeLine.Tt; },
     .set = [](Real tt) { DeadTimeLine.Tt = tt; },
     .down = Halve,
     .up = DoubleWithinLine},
    {.name = "T1",
     .unit = "s",
     .initial = 1.0,
     .downKey = kF7,
     .upKey = kF8,
     .keyHelp = "halve / double the lag's time constant T1",
     .get = [] { return Lags[1].T1; },
     .set = [](Real t1) { Lags[1].T1 = t1; },
     .down = Halve,
     .up = Double},
    {.name = "K",
     .initial = 2.0,
     .downKey = kF9,
     .upKey = kF10,
     .keyHelp = "halve / double the lag's gain K",
     .get = [] { return Lags[1].K; },
     .set = [](Real k) { Lags[1].K = k; },
     .down = Halve,
     .up = Double},
};
}  // namespace

constexpr ModelTable kRelayLoopTable{"relay_loop", kRows};

void ModelInit() {
  SetInitialValues(kRelayLoopTable);
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kRelayLoopTable, key);
}

void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  TwoPointBlock.Y = TwoPointBlock.YLow;  // off
  DeadTimeLine.Buf.Clear();
  Lags[1].Y = 0.0;
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  // LoopOutput still holds the plant output of the previous sample.
  Signals[1] = RunParams.LoopInput - RunParams.LoopOutput;
  Signals[2] = TwoPointStep(Signals[1]);
  Signals[3] = DeadTimeStep(Signals[2]);
  RunParams.LoopOutput = LagStep(1, Signals[3]);
  return RunParams.LoopOutput;
}

namespace {

// The state goes back to the records out of line: kept apart, the compiler holds each value in
// a register of its own through the loop rather than packing them for the stores.
[[gnu::noinline]] void StoreState(double u, double s1, double switched, double s3, double y) {
  RunParams.LoopInput = u;
  Signals[1] = s1;
  Signals[2] = switched;
  Signals[3] = s3;
  TwoPointBlock.Y = switched;
  Lags[1].Y = y;
  RunParams.LoopOutput = y;
}

// ModelRun's loop; Delayed: the dead-time line delays by n >= 1 samples, through `ring`.
template <bool Delayed, typename Excitation>
SampleIndex RunRelayLoop(const Excitation& excite, SampleIndex first, SampleIndex count, Real* out,
                         DeadTimeRing* ring) {
  const TwoPointRun twoPoint;
  LagRun lag;
  if (!lag.Begin(1)) return 0;
  double u = RunParams.LoopInput.Value();
  double s1 = Signals[1].Value();
  double s3 = Signals[3].Value();
  double switched = TwoPointBlock.Y.Value();  // also Signals[2]
  double y = Lags[1].Y.Value();               // also LoopOutput
  SampleIndex done = 0;
  for (; done < count; ++done) {
    // The sample's values, kept only once all of them are known: a sample that would end the
    // program leaves the state as after the sample before.
    double uk, s1k, yk;
    if (!excite.At(first + done, uk) || !sys::CheckedDifference(uk, y, s1k)) [[unlikely]] {
      break;
    }
    const double switchedK = twoPoint.Next(switched, s1k);
    double s3k = switchedK;
    if constexpr (Delayed) s3k = ring->Oldest();
    if (!lag.Next(s3k, y, yk)) [[unlikely]]
      break;
    u = uk;
    s1 = s1k;
    switched = switchedK;
    if constexpr (Delayed) ring->Push(switchedK);
    s3 = s3k;
    y = yk;
    out[done] = yk;
  }
  StoreState(u, s1, switched, s3, y);
  return done;
}

}  // namespace

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  int n = 0;
  if (!DeadTimeDelay(n)) return 0;
  if (n == 0) {
    return WithExcitation([&](const auto& excite) {
      return RunRelayLoop<false>(excite, first, count, out, nullptr);
    });
  }
  DeadTimeRing ring(n);
  const SampleIndex done = WithExcitation(
      [&](const auto& excite) { return RunRelayLoop<true>(excite, first, count, out, &ring); });
  ring.Store();
  return done;
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kRelayLoopTable);
}
