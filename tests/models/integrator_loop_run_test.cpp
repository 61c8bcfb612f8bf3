// The two-integrator loop's per-run loop against its sample-by-sample stepping.
#include <gtest/gtest.h>

#include "blocks/integrator.h"
#include "models/integrator_loop/integrator_loop.h"
#include "tests/models/differential.h"
#include "tests/models/model_run.h"

namespace {

using namespace model_testing;
using differential::Presses;

std::vector<std::uint64_t> IntegratorLoopState() {
  std::vector<std::uint64_t> state;
  differential::AddRunState(state);
  for (std::uint8_t n = 1; n <= 2; ++n) {
    for (Real r : {Integrators[n].Ti, Integrators[n].YMax, Integrators[n].YMin, Integrators[n].Y})
      state.push_back(differential::Bits(r.Value()));
  }
  state.push_back(differential::Bits(InputGain.Value()));
  state.push_back(differential::Bits(InnerGain.Value()));
  return state;
}

TEST(IntegratorLoopRun, GivesTheSampleBySampleRunsBitForBit) {
  // Given the defaults; a short Ti, with which an impulse response settles into values near
  // the smallest normal real within the run; the limits reached; Ti = 2^-1022, whose T / Ti
  // makes products overflow; Ti halved to 0 (a division by zero at the first sample); and
  // gains far from 1
  const std::vector<std::vector<std::uint8_t>> keySets = {
      {},
      Presses(kF1, 6),
      Presses(kF1, 9),
      {kF2, kF3},
      Presses(kF6, 5),
      Presses(kF1, 1022),
      Presses(kF1, 1023),
      Presses(kF5, 1000),
      Presses(kF6, 1000),
      Presses(kF4, 1000),
  };
  // Then every case gives what the oracle gives, and the table has faulting cases
  EXPECT_GT(differential::ExpectSameRuns(differential::Table(keySets), 4000, IntegratorLoopState),
            0);
}

TEST(IntegratorLoopRun, ASettledImpulseResponseGivesTheOraclesBits) {
  // Given an impulse at the defaults, T = 0.1 s: after about 10,000 samples the loop settles
  // into values near the smallest normal real, where every increment underflows to 0
  const std::vector<differential::Case> cases = {{0.1, ExcitationKind::Impulse, {}},
                                                 {0.1, ExcitationKind::Impulse, {kF3}}};
  differential::ExpectSameRuns(cases, 32768, IntegratorLoopState);
  // and the run has settled there: the state is a tiny normal value, not 0
  const double y = std::fabs(Integrators[2].Y.Value());
  EXPECT_GT(y, 0.0);
  EXPECT_LT(y, 1e-300);
}

}  // namespace
