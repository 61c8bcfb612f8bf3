// View scaling by the arrow keys: time range and amplitude factor, with the sample count and
// pixel step kept in step with the time range.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

struct View {
  double sampleTime;
  double timeRange;
  double ampFactor;
};

struct ViewKeyCase {
  std::string name;
  View before;
  std::uint8_t key;
  View after;
  double sampleCount;
  double pixelStep;
};

class ViewKeyTest : public ::testing::TestWithParam<ViewKeyCase> {
 protected:
  void SetUp() override {
    RunParams = RunParamsRecord{};
    RunParams.PlotWidth = 600;
  }
};

TEST_P(ViewKeyTest, ArrowKeysRescaleTimeAndAmplitude) {
  // Given a view with its derived sample count and pixel step
  const ViewKeyCase& c = GetParam();
  RunParams.SampleTime = c.before.sampleTime;
  RunParams.TimeRange = c.before.timeRange;
  RunParams.AmpFactor = c.before.ampFactor;
  UpdateSampling();
  // When the key is applied
  bool handled = true;
  ViewKey(c.key, handled);
  // Then the view has changed as the key says and the key counts as handled
  EXPECT_TRUE(handled);
  EXPECT_DOUBLE_EQ(RunParams.SampleTime.Value(), c.after.sampleTime);
  EXPECT_DOUBLE_EQ(RunParams.TimeRange.Value(), c.after.timeRange);
  EXPECT_DOUBLE_EQ(RunParams.AmpFactor.Value(), c.after.ampFactor);
  EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), c.sampleCount);
  EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), c.pixelStep);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewKeyTest,
    ::testing::Values(
        ViewKeyCase{"LeftDoublesTheTimeRange", {0.5, 10, 1}, 75, {0.5, 20, 1}, 40, 15},
        ViewKeyCase{"RightHalvesTheTimeRange", {0.5, 10, 1}, 77, {0.5, 5, 1}, 10, 60},
        ViewKeyCase{"RightStopsAtTheSampleTime", {0.5, 0.5, 1}, 77, {0.5, 0.5, 1}, 1, 600},
        ViewKeyCase{
            "RightHalvesARangeJustAboveTheSampleTime", {1, 1.5, 1}, 77, {1, 0.75, 1}, 0.75, 800},
        ViewKeyCase{
            "RightLeavesARangeBelowTheSampleTime", {1, 0.75, 1}, 77, {1, 0.75, 1}, 0.75, 800},
        ViewKeyCase{"UpDoublesTheAmplitudeFactor", {0.5, 10, 2}, 72, {0.5, 10, 4}, 20, 30},
        ViewKeyCase{"DownHalvesTheAmplitudeFactor", {0.5, 10, 1}, 80, {0.5, 10, 0.5}, 20, 30},
        ViewKeyCase{"F1ChangesNothing", {0.5, 10, 1}, 59, {0.5, 10, 1}, 20, 30},
        ViewKeyCase{"F10ChangesNothing", {0.5, 10, 1}, 68, {0.5, 10, 1}, 20, 30}),
    [](const ::testing::TestParamInfo<ViewKeyCase>& p) { return p.param.name; });

TEST_F(ViewKeyTest, UpTwiceFromOneGivesFourAndTheLabelAQuarter) {
  // Given the amplitude factor 1
  RunParams.AmpFactor = 1.0;
  bool handled = true;
  // When the Up arrow is applied twice
  ViewKey(72, handled);
  ViewKey(72, handled);
  // Then the factor is 4 and the main tick stands for 0.25
  EXPECT_DOUBLE_EQ(RunParams.AmpFactor.Value(), 4.0);
  EXPECT_EQ(AmpLabel(RunParams.AmpFactor), "0.25");
}

TEST_F(ViewKeyTest, AmplitudeKeysLeaveTheSamplingAlone) {
  // Given a sample count and pixel step that do not follow from the time range
  RunParams.SampleTime = 0.5;
  RunParams.TimeRange = 10;
  RunParams.SampleCount = 3;
  RunParams.PixelStep = 7;
  // When the amplitude keys are applied, then neither is recomputed
  for (const std::uint8_t key : std::initializer_list<std::uint8_t>{72, 80}) {
    bool handled = true;
    ViewKey(key, handled);
    EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), 3);
    EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), 7);
  }
}

TEST_F(ViewKeyTest, OtherCodesAreNotHandledAndChangeNothing) {
  // Given a view
  RunParams.SampleTime = 0.5;
  RunParams.TimeRange = 10;
  RunParams.AmpFactor = 1;
  UpdateSampling();
  // When a code that is neither an arrow nor F1..F10 is applied
  for (const std::uint8_t key :
       std::initializer_list<std::uint8_t>{0, 1, 58, 69, 71, 73, 79, 81, 83, 30, 133, 255}) {
    bool handled = true;
    ViewKey(key, handled);
    // Then it is not handled and the view is unchanged
    EXPECT_FALSE(handled) << int{key};
    EXPECT_DOUBLE_EQ(RunParams.TimeRange.Value(), 10);
    EXPECT_DOUBLE_EQ(RunParams.AmpFactor.Value(), 1);
    EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), 20);
    EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), 30);
  }
}

TEST_F(ViewKeyTest, AcceptedKeysLeaveHandledAsItWas) {
  // Given Handled already false, when an accepted key is applied, then it stays false
  RunParams.SampleTime = 0.5;
  RunParams.TimeRange = 10;
  RunParams.AmpFactor = 1;
  for (const std::uint8_t key : std::initializer_list<std::uint8_t>{72, 75, 77, 80, 59, 68}) {
    bool handled = false;
    ViewKey(key, handled);
    EXPECT_FALSE(handled) << int{key};
  }
}

TEST_F(ViewKeyTest, DoublingPastTheRangeOfRealsIsRuntimeError205) {
  // Given a time range and an amplitude factor near the largest real
  RunParams.SampleTime = 1;
  // When either is doubled, then the program ends with runtime error 205
  for (const std::uint8_t key : std::initializer_list<std::uint8_t>{72, 75}) {
    RunParams.TimeRange = 1e308;
    RunParams.AmpFactor = 1e308;
    const sys::Termination end = testing_support::ExpectTermination([key] {
      bool handled = true;
      ViewKey(key, handled);
    });
    EXPECT_EQ(end.exitCode, 205) << int{key};
  }
}

TEST_F(ViewKeyTest, HalvingTheSmallestFactorGivesZeroWithoutError) {
  // Given the smallest normal amplitude factor, when it is halved, then it becomes 0
  RunParams.AmpFactor = 2.2250738585072014e-308;
  bool handled = true;
  ViewKey(80, handled);
  EXPECT_EQ(RunParams.AmpFactor.Value(), 0.0);
}

}  // namespace
