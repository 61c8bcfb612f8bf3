#include "blocks/integrator.h"

BlockTable<IntegratorBlock, 4> Integrators;

Real IntegratorStep(std::uint8_t n, Real x) {
  IntegratorBlock& block = Integrators[n];
  // The quotient first, then the product, then the sum: that order fixes the last bits.
  Real y = (RunParams.SampleTime / block.Ti) * x + block.Y;
  if (y > block.YMax) y = block.YMax;
  if (y < block.YMin) y = block.YMin;
  block.Y = y;
  return y;
}
