// relay_loop as a whole program: the first run's curve as the headless host's snapshot shows
// it, at the rows of the loop's first samples and of its peak.
#include <gtest/gtest.h>

#include "tests/models/program_fixture.h"

namespace {

using model_testing::RowOf;
using testing_support::Picture;

class RelayLoopProgram : public model_testing::SimulatorProgramTest {
 protected:
  RelayLoopProgram() : SimulatorProgramTest("relay_loop") {}
};

TEST_F(RelayLoopProgram, StepResponseRisesToItsPeakAtSampleEleven) {
  // Given T = 0.1 s, 10 s, factor 1, a step and clearing: 100 samples of 6 pixels
  const auto r = Run("0.1{Enter}10{Enter}1{Enter}s{Enter}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture run = Png("run.png");
  // Then the treads of the first samples and of the peak lie at the rows of their outputs
  model_testing::ExpectTreads(run, {{0, 0.0}, {1, 0.18182}, {2, 0.34711}, {11, 1.299}});
  // and nothing of the curve lies above the peak's row
  for (int row = 0; row < RowOf(1.299); ++row) {
    for (int x = 43; x < 640; ++x) ASSERT_FALSE(run.Lit(x, row)) << x << "," << row;
  }
}

}  // namespace
