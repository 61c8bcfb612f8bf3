#include "blocks/dead_time.h"

DeadTimeLineRecord DeadTimeLine;

int DeadTimeSamples() {
  int n = 0;
  // Stepping's operations end the program rather than fail.
  (void)DeadTimeDelay<sys::Stepping>(n);
  return n;
}

Real DeadTimeStep(Real x) {
  DeadTimeShift line;
  const double out = line.Out(x.Value());
  line.In(x.Value());
  return out;
}
