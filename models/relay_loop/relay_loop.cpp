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
}  // namespace

void ModelInit() {
  TwoPointBlock.XOn = 0.2;
  TwoPointBlock.XOff = -0.2;
  TwoPointBlock.YHigh = 1.0;
  TwoPointBlock.YLow = -1.0;
  DeadTimeLine.Tt = 0.1;
  Lags[1].T1 = 1.0;
  Lags[1].K = 2.0;
}

void ModelKey(std::uint8_t key) {
  switch (key) {
    case kF1:
      SetXOn(StepDownToZero(TwoPointBlock.XOn));
      break;
    case kF2:
      SetXOn(TwoPointBlock.XOn + Real(kStep));
      break;
    case kF3:
      SetYHigh(StepDownToZero(TwoPointBlock.YHigh));
      break;
    case kF4:
      SetYHigh(TwoPointBlock.YHigh + Real(kStep));
      break;
    case kF5:
      DeadTimeLine.Tt = DeadTimeLine.Tt / Real(2.0);
      break;
    case kF6:
      // Half the line's 100 samples: a doubled Tt never spans more than the line holds.
      if (Real(50.0) * RunParams.SampleTime >= DeadTimeLine.Tt) {
        DeadTimeLine.Tt = DeadTimeLine.Tt * Real(2.0);
      }
      break;
    case kF7:
      Lags[1].T1 = Lags[1].T1 / Real(2.0);
      break;
    case kF8:
      Lags[1].T1 = Lags[1].T1 * Real(2.0);
      break;
    case kF9:
      Lags[1].K = Lags[1].K / Real(2.0);
      break;
    case kF10:
      Lags[1].K = Lags[1].K * Real(2.0);
      break;
    default:
      break;
  }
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
  return {{"XOn", TwoPointBlock.XOn.Value(), ""},
          {"YHigh", TwoPointBlock.YHigh.Value(), ""},
          {"Tt", DeadTimeLine.Tt.Value(), "s"},
          {"T1", Lags[1].T1.Value(), "s"},
          {"K", Lags[1].K.Value(), ""}};
}
