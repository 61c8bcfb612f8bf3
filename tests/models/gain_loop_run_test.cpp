// The gain loop's per-run loop against its sample-by-sample stepping.
#include <gtest/gtest.h>

#include "models/gain_loop/gain_loop.h"
#include "tests/models/differential.h"
#include "tests/models/model_run.h"

namespace {

using namespace model_testing;
using differential::Presses;
using differential::Then;

std::vector<std::uint64_t> GainLoopState() {
  std::vector<std::uint64_t> state;
  differential::AddRunState(state);
  state.push_back(differential::Bits(ForwardGain.Value()));
  state.push_back(differential::Bits(FeedbackGain.Value()));
  return state;
}

TEST(GainLoopRun, GivesTheSampleBySampleRunsBitForBit) {
  // Given the defaults, damped and growing gains (the growth ends in an overflow), gains
  // that underflow to 0 and gains far from 1 whose products reach the edges of the range
  const std::vector<std::vector<std::uint8_t>> keySets = {
      {},
      {kF3},
      {kF1},
      {kF2},
      {kF4, kF4},
      Presses(kF3, 1074),
      Presses(kF1, 1000),
      Presses(kF2, 1000),
      Then(Presses(kF1, 1021), {kF3}),
  };
  // Then every case gives what the oracle gives, and the table has faulting cases
  EXPECT_GT(differential::ExpectSameRuns(differential::Table(keySets), 3000, GainLoopState), 0);
}

}  // namespace
