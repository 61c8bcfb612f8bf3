// deadtime_loop as a whole program: the dialog's answers, the first run's curve, and a new
// run after a function key, as the headless host's snapshots show them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/models/program_fixture.h"

namespace {

using model_testing::AddStaircase;
using testing_support::AddStatusLine;
using testing_support::FramePicture;
using testing_support::Picture;

class DeadTimeLoopProgram : public model_testing::SimulatorProgramTest {
 protected:
  DeadTimeLoopProgram() : SimulatorProgramTest("deadtime_loop") {}
};

// y(k) = ForwardGain (1 - FeedbackGain y(k - 11)) for a step, y before the run being 0.
std::vector<double> StepResponse(double forwardGain, double feedbackGain, int samples) {
  std::vector<double> y;
  for (int k = 0; k < samples; ++k) {
    const double fedBack = k >= 11 ? y[static_cast<std::size_t>(k - 11)] : 0.0;
    y.push_back(forwardGain * (1.0 - feedbackGain * fedBack));
  }
  return y;
}

TEST_F(DeadTimeLoopProgram, StepResponseIsDrawnAsPlateausOfElevenSamples) {
  // Given T = 0.1 s, 10 s, factor 1, a step and clearing: 100 samples of 6 pixels
  const auto r = Run("0.1{Enter}10{Enter}1{Enter}s{Enter}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the curve holds 1, 0.2, 0.84, 0.328, 0.7376, ... for 11 samples each
  const std::vector<double> y = StepResponse(1.0, 0.8, 100);
  ASSERT_EQ(model_testing::RowOf(y[0]), 60);
  ASSERT_EQ(model_testing::RowOf(y[11]), 108);
  ASSERT_EQ(model_testing::RowOf(y[22]), 70);
  ASSERT_EQ(model_testing::RowOf(y[33]), 100);
  ASSERT_EQ(model_testing::RowOf(y[44]), 76);
  Picture expected = FramePicture("t=10.0s", "1.0");
  AddStaircase(expected, y, 6);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

TEST_F(DeadTimeLoopProgram, DoubledFeedbackGainRunsOutOfThePlotArea) {
  // Given the first run, then F6: FeedbackGain 1.6
  const auto r = Run("0.1{Enter}10{Enter}1{Enter}s{Enter}{F6}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the new curve runs 1, -0.6, 1.96, then beyond the bottom and the top edge by turns
  Picture expected = FramePicture("t=10.0s", "1.0");
  AddStaircase(expected, StepResponse(1.0, 1.6, 100), 6);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

}  // namespace
