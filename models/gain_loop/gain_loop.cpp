#include "models/gain_loop/gain_loop.h"

Real ForwardGain(1.0);
Real FeedbackGain(1.0);

void ModelInit() {
  ForwardGain = Real(1.0);
  FeedbackGain = Real(1.0);
}

void ModelKey(std::uint8_t key) {
  switch (key) {
    case 59:  // F1
      ForwardGain = ForwardGain / Real(2.0);
      break;
    case 60:  // F2
      ForwardGain = ForwardGain * Real(2.0);
      break;
    case 61:  // F3
      FeedbackGain = FeedbackGain / Real(2.0);
      break;
    case 62:  // F4
      FeedbackGain = FeedbackGain * Real(2.0);
      break;
    default:
      break;
  }
}

void ModelReset() {
  RunParams.LoopInput = Real(0.0);
  RunParams.LoopOutput = Real(0.0);
  Signals.Clear();
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  // Signals[2] still holds the fed-back signal of the previous sample.
  Signals[1] = RunParams.LoopInput - Signals[2];
  RunParams.LoopOutput = ForwardGain * Signals[1];
  Signals[2] = FeedbackGain * RunParams.LoopOutput;
  return RunParams.LoopOutput;
}

std::vector<pc::ModelParameter> ModelParameters() {
  return {{"ForwardGain", ForwardGain.Value(), ""}, {"FeedbackGain", FeedbackGain.Value(), ""}};
}
