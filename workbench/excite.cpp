#include "workbench/model.h"

RunParamsRecord RunParams;
SignalTable Signals;

Real Excite(SampleIndex k) {
  switch (RunParams.Excitation) {
    case ExcitationKind::Impulse:
      return k == 1 ? Real(1.0) / RunParams.SampleTime : Real(0.0);
    case ExcitationKind::Ramp:
      return Real(static_cast<double>(k)) * RunParams.SampleTime;
    case ExcitationKind::Step:
      break;
  }
  return Real(1.0);
}
