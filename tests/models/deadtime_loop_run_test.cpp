// The dead-time loop's per-run loop against its sample-by-sample stepping.
#include <gtest/gtest.h>

#include "models/deadtime_loop/deadtime_loop.h"
#include "tests/models/differential.h"
#include "tests/models/model_run.h"

namespace {

using namespace model_testing;
using differential::Presses;
using differential::Then;

std::vector<std::uint64_t> DeadTimeLoopState() {
  std::vector<std::uint64_t> state;
  differential::AddRunState(state);
  for (Real r : {ForwardGain, FeedbackGain, DeadTimeLine.Tt})
    state.push_back(differential::Bits(r.Value()));
  for (int i = 1; i <= DeadTimeCapacity; ++i)
    state.push_back(differential::Bits(DeadTimeLine.Buf[i].Value()));
  return state;
}

TEST(DeadTimeLoopRun, GivesTheSampleBySampleRunsBitForBit) {
  // Given the defaults; dead times halved down to none and doubled; a growing loop (whose
  // growth ends in an overflow); gains that underflow to 0; and T = 1e-11 s, where Tt / T is
  // too large to round (runtime error 207 at the first sample)
  const std::vector<std::vector<std::uint8_t>> keySets = {
      {},
      {kF6},
      {kF2, kF6},
      Presses(kF3, 3),
      Presses(kF3, 12),
      {kF4, kF4},
      Presses(kF1, 1080),
      Presses(kF5, 1000),
      Then(Presses(kF2, 1000), {kF3, kF3, kF3, kF3, kF3, kF3, kF3, kF3, kF3, kF3}),
  };
  // Then every case gives what the oracle gives, and the table has faulting cases
  EXPECT_GT(differential::ExpectSameRuns(differential::Table(keySets), 4000, DeadTimeLoopState), 0);
}

}  // namespace
