#include "blocks/integrator.h"

BlockTable<IntegratorBlock, 4> Integrators;

Real IntegratorStep(std::uint8_t n, Real x) {
  IntegratorBlock& block = Integrators[n];
  // The quotient first, then the product, then the sum: that order fixes the last bits.
  double y = ((RunParams.SampleTime / block.Ti) * x + block.Y).Value();
  // Y > YMax gives YMax, then Y < YMin gives YMin; written as selects on the bare values so
  // that they compile to single min and max instructions.
  const double yMax = block.YMax.Value();
  y = yMax < y ? yMax : y;
  const double yMin = block.YMin.Value();
  y = yMin > y ? yMin : y;
  block.Y = y;
  return block.Y;
}
