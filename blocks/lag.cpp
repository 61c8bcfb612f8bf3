#include "blocks/lag.h"

BlockTable<LagBlock, 4> Lags;

Real LagStep(std::uint8_t n, Real x) {
  LagBlock& block = Lags[n];
  LagRun lag;
  double y = 0.0;
  // Stepping's operations end the program rather than fail.
  (void)(lag.Begin<sys::Stepping>(n) && lag.Next<sys::Stepping>(x.Value(), block.Y.Value(), y));
  block.Y = y;
  return block.Y;
}
