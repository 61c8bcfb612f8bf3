#include "blocks/two_point.h"

TwoPointBlockRecord TwoPointBlock;

Real TwoPointStep(Real x) {
  TwoPointBlockRecord& block = TwoPointBlock;
  if (block.Y == block.YHigh) {
    if (x <= block.XOff) block.Y = block.YLow;
  } else if (x >= block.XOn) {
    block.Y = block.YHigh;
  }
  return block.Y;
}
