#include "models/integrator_loop/integrator_loop.h"

#include <cmath>
#include <cstdint>

#include "blocks/integrator.h"
#include "workbench/model.h"

Real InputGain;
Real InnerGain;

namespace {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64;

// Both integrators always share one time constant.
void SetTi(Real ti) {
  Integrators[1].Ti = ti;
  Integrators[2].Ti = Integrators[1].Ti;
}
}  // namespace

void ModelInit() {
  InputGain = 1.0;
  InnerGain = std::sqrt(2.0);  // damping ratio 1/sqrt(2)
  Integrators[1].Ti = 1.0;
  Integrators[1].YMax = 10.0;
  Integrators[1].YMin = -10.0;
  Integrators[2] = Integrators[1];
}

void ModelKey(std::uint8_t key) {
  switch (key) {
    case kF1:
      SetTi(Integrators[1].Ti / Real(2.0));
      break;
    case kF2:
      SetTi(Integrators[1].Ti * Real(2.0));
      break;
    case kF3:
      InnerGain = InnerGain / Real(2.0);
      break;
    case kF4:
      InnerGain = InnerGain * Real(2.0);
      break;
    case kF5:
      InputGain = InputGain / Real(2.0);
      break;
    case kF6:
      InputGain = InputGain * Real(2.0);
      break;
    default:
      break;
  }
}

void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  Integrators[1].Y = 0.0;
  Integrators[2].Y = 0.0;
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  Signals[1] = InputGain * RunParams.LoopInput;
  // Signals[5] still holds the feedback sum of the previous sample: the loop closes one
  // sample late.
  Signals[2] = Signals[1] - Signals[5];
  Signals[3] = IntegratorStep(1, Signals[2]);
  Signals[4] = InnerGain * Signals[3];
  RunParams.LoopOutput = IntegratorStep(2, Signals[3]);
  Signals[5] = Signals[4] + RunParams.LoopOutput;
  return RunParams.LoopOutput;
}

std::vector<pc::ModelParameter> ModelParameters() {
  return {{"Ti", Integrators[1].Ti.Value(), "s"},
          {"InnerGain", InnerGain.Value(), ""},
          {"InputGain", InputGain.Value(), ""}};
}
