#include "models/deadtime_loop/deadtime_loop.h"

#include <cstdint>

#include "workbench/model.h"

Real ForwardGain;
Real FeedbackGain;

namespace {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64;
}  // namespace

void ModelInit() {
  ForwardGain = 1.0;
  DeadTimeLine.Tt = 1.0;
  FeedbackGain = 0.8;
}

void ModelKey(std::uint8_t key) {
  switch (key) {
    case kF1:
      ForwardGain = ForwardGain / Real(2.0);
      break;
    case kF2:
      ForwardGain = ForwardGain * Real(2.0);
      break;
    case kF3:
      DeadTimeLine.Tt = DeadTimeLine.Tt / Real(2.0);
      break;
    case kF4:
      // Half the line's 100 samples: a doubled Tt never spans more than the line holds.
      if (Real(100.0 / 2.0) * RunParams.SampleTime >= DeadTimeLine.Tt) {
        DeadTimeLine.Tt = DeadTimeLine.Tt * Real(2.0);
      }
      break;
    case kF5:
      FeedbackGain = FeedbackGain / Real(2.0);
      break;
    case kF6:
      FeedbackGain = FeedbackGain * Real(2.0);
      break;
    default:
      break;
  }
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

std::vector<pc::ModelParameter> ModelParameters() {
  return {{"ForwardGain", ForwardGain.Value(), ""},
          {"Tt", DeadTimeLine.Tt.Value(), "s"},
          {"FeedbackGain", FeedbackGain.Value(), ""}};
}
