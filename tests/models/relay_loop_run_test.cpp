// The relay loop's per-run loop against its sample-by-sample stepping.
#include <gtest/gtest.h>

#include "models/relay_loop/relay_loop.h"
#include "tests/models/differential.h"
#include "tests/models/model_run.h"

namespace {

using namespace model_testing;
using differential::Presses;
using differential::Then;

std::vector<std::uint64_t> RelayLoopState() {
  std::vector<std::uint64_t> state;
  differential::AddRunState(state);
  const TwoPointBlockRecord& p = TwoPointBlock;
  for (Real r :
       {p.XOn, p.XOff, p.YHigh, p.YLow, p.Y, DeadTimeLine.Tt, Lags[1].T1, Lags[1].K, Lags[1].Y})
    state.push_back(differential::Bits(r.Value()));
  for (int i = 1; i <= DeadTimeCapacity; ++i)
    state.push_back(differential::Bits(DeadTimeLine.Buf[i].Value()));
  return state;
}

TEST(RelayLoopRun, GivesTheSampleBySampleRunsBitForBit) {
  // Given the defaults; thresholds and levels at 0 (YLow = -0); longer and shorter dead times
  // (T = 1e-11 s makes Tt / T too large to round: runtime error 207 at the first sample); no
  // lag time constant; and a gain so large that the output overflows
  const std::vector<std::vector<std::uint8_t>> keySets = {
      {},
      {kF1},
      {kF3, kF3, kF3, kF3, kF3, kF3},
      {kF2, kF4, kF6},
      Presses(kF5, 4),
      Presses(kF7, 1100),
      {kF8, kF9, kF6, kF6},
      Then(Presses(kF10, 1022), {kF4, kF4, kF4, kF4, kF4}),
  };
  // Then every case gives what the oracle gives, and the table has faulting cases
  EXPECT_GT(differential::ExpectSameRuns(differential::Table(keySets), 3000, RelayLoopState), 0);
}

}  // namespace
