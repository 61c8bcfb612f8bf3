#include "blocks/lag.h"

BlockTable<LagBlock, 4> Lags;

Real LagStep(std::uint8_t n, Real x) {
  LagBlock& block = Lags[n];
  const Real t = RunParams.SampleTime;
  const Real span = block.T1 + t;
  block.Y = (block.K * t / span) * x + (block.T1 / span) * block.Y;
  return block.Y;
}
