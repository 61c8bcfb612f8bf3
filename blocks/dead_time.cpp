#include "blocks/dead_time.h"

DeadTimeLineRecord DeadTimeLine;

int DeadTimeSamples() {
  int n = 0;
  // Stepping's operations end the program rather than fail.
  (void)DeadTimeDelay<sys::Stepping>(n);
  return n;
}

std::optional<double> DeadTimeInEffect() {
  const double t = RunParams.SampleTime.Value();
  double quotient = 0.0;
  std::int32_t whole = 0;
  // Running's operations fail where Stepping's end the program.
  if (!sys::Running::Quotient(DeadTimeLine.Tt.Value(), t, quotient) ||
      !sys::Running::Round(quotient, whole) || whole <= DeadTimeCapacity) {
    return std::nullopt;
  }
  return DeadTimeCapacity * t;
}

Real DeadTimeStep(Real x) {
  DeadTimeShift line;
  const double out = line.Out(x.Value());
  line.In(x.Value());
  return out;
}
