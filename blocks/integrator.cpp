#include "blocks/integrator.h"

BlockTable<IntegratorBlock, 4> Integrators;

Real IntegratorStep(std::uint8_t n, Real x) {
  IntegratorBlock& block = Integrators[n];
  IntegratorRun integrator;
  double y = 0.0;
  // Stepping's operations end the program rather than fail.
  (void)(integrator.Begin<sys::Stepping>(n) &&
         integrator.Next<sys::Stepping>(x.Value(), block.Y.Value(), y));
  block.Y = y;
  return block.Y;
}
