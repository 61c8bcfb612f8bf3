// integrator_loop as a whole program: the first run's curve as the headless host's snapshot
// shows it, at the rows of the loop's first samples, of its peak and of its end value.
#include <gtest/gtest.h>

#include "tests/models/program_fixture.h"

namespace {

using model_testing::RowOf;
using testing_support::Picture;

class IntegratorLoopProgram : public model_testing::SimulatorProgramTest {
 protected:
  IntegratorLoopProgram() : SimulatorProgramTest("integrator_loop") {}
};

TEST_F(IntegratorLoopProgram, StepResponseRisesOvershootsAndSettles) {
  // Given T = 0.1 s, 10 s, factor 1, a step and clearing: 100 samples of 6 pixels
  const auto r = Run("0.1{Enter}10{Enter}1{Enter}s{Enter}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture run = Png("run.png");
  // Then the first treads lie at the rows of 0.01, 0.028486 and 0.054072, the last at 1.0
  model_testing::ExpectTreads(run, {{0, 0.01}, {1, 0.028486}, {2, 0.054072}, {99, 1.0}});
  // and the peak of about 1.034 is the highest row of the curve
  const int peakRow = static_cast<int>(RowOf(1.034));
  bool peakDrawn = false;
  for (int x = 43; x < 640; ++x) {
    peakDrawn = peakDrawn || run.Lit(x, peakRow);
    for (int row = 0; row < peakRow; ++row) ASSERT_FALSE(run.Lit(x, row)) << x << "," << row;
  }
  EXPECT_TRUE(peakDrawn);
}

}  // namespace
