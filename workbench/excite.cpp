#include "workbench/model_run.h"

Real Excite(SampleIndex k) {
  return WithExcitation([k](const auto& excitation) {
    double u = 0.0;
    // Stepping's operations end the program rather than fail.
    (void)excitation.template At<sys::Stepping>(k, u);
    return Real(u);
  });
}
