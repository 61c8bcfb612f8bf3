/*
 * Steps the shared relay one sample, rereading its parameters each call.
 */
#include "blocks/two_point.h"

TwoPointBlockRecord TwoPointBlock;

Real TwoPointStep(Real x) {
  TwoPointBlock.Y = TwoPointRun{}.Next(TwoPointBlock.Y.Value(), x.Value());
  return TwoPointBlock.Y;
}
