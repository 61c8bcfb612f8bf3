#include "models/relay_loop/relay_loop.h"

#include <cstdint>

#include "workbench/model.h"

namespace {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                       kF8 = 66, kF9 = 67, kF10 = 68;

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

std::vector<pc::ModelParameter> ModelParameters() {
  return {{"XOn", TwoPointBlock.XOn.Value(), ""},
          {"YHigh", TwoPointBlock.YHigh.Value(), ""},
          {"Tt", DeadTimeLine.Tt.Value(), "s"},
          {"T1", Lags[1].T1.Value(), "s"},
          {"K", Lags[1].K.Value(), ""}};
}
