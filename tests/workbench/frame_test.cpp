// The plot frame: axes, tick marks and labels at their pixels, clearing or overlaying, and
// the runtime error of an amplitude factor 0.
#include <gtest/gtest.h>

#include <string>

#include "platform/graph.h"
#include "tests/support/case_name.h"
#include "tests/workbench/graphics_fixture.h"

namespace {

using testing_support::ExpectTermination;
using testing_support::FramePicture;
using testing_support::Picture;

struct FrameCase {
  double timeRange;
  double ampFactor;
  std::string timeLabel;
  std::string ampLabel;
};

class FrameTest : public testing_support::GraphicsTest,
                  public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, DrawsAxesTicksAndLabels) {
  // Given a time range and an amplitude factor
  RunParams.TimeRange = GetParam().timeRange;
  RunParams.AmpFactor = GetParam().ampFactor;
  UpdateSampling();
  // When the frame is drawn on the cleared screen
  DrawFrame(true);
  // Then the screen holds exactly the frame, the labels right-aligned at x 639 and 34
  EXPECT_EQ(Screen().Difference(FramePicture(GetParam().timeLabel, GetParam().ampLabel)), "");
}

INSTANTIATE_TEST_SUITE_P(Labels, FrameTest,
                         ::testing::Values(FrameCase{10, 1, "t=10.0s", "1.0"},
                                           FrameCase{0.5, 2, "t=0.500s", "0.50"},
                                           FrameCase{5, 0.5, "t=5.00s", "2.0"},
                                           FrameCase{1000, 0.01, "t=1000.s", "100"},
                                           // The label's left end runs off the screen.
                                           FrameCase{100, 0.000001, "t=100.0s", "10000"}),
                         [](const ::testing::TestParamInfo<FrameCase>& param) {
                           return "range_" + testing_support::NumberName(param.param.timeRange) +
                                  "_factor_" + testing_support::NumberName(param.param.ampFactor);
                         });

TEST_F(FrameTest, ClearingWipesThePlotAreaOnly) {
  // Given pixels in the plot area and in the status line below it
  graph::PutPixel(300, 50, 1);
  graph::PutPixel(300, 180, 1);
  graph::PutPixel(300, 195, 1);
  // When the frame is drawn with clearing
  DrawFrame(true);
  // Then the plot area is wiped and the status line kept
  EXPECT_FALSE(Lit(300, 50));
  EXPECT_FALSE(Lit(300, 180));
  EXPECT_TRUE(Lit(300, 195));
}

TEST_F(FrameTest, OverlayDrawsOverTheOldPicture) {
  // Given an old curve pixel and the labels of an earlier frame
  RunParams.TimeRange = 5;
  DrawFrame(true);
  graph::PutPixel(300, 50, 1);
  const Picture before = Screen();
  // When the frame is drawn again without clearing, with a new time range
  RunParams.TimeRange = 20;
  DrawFrame(false);
  // Then the old pixel stays and the new label is drawn over the old one
  EXPECT_TRUE(Lit(300, 50));
  const Picture after = Screen();
  EXPECT_NE(before.Difference(after), "");
  Picture expected = FramePicture("t=20.0s", "1.0");
  expected.Merge(before);
  EXPECT_EQ(after.Difference(expected), "");
}

TEST_F(FrameTest, LeavesThePlotAreaAsViewport) {
  // Given a frame drawn, when lines are drawn at and below the area's last row
  DrawFrame(true);
  graph::Line(0, 180, 639, 180);
  graph::Line(0, 181, 639, 181);
  // Then only the line inside the area shows
  EXPECT_TRUE(Lit(300, 180));
  EXPECT_FALSE(Lit(300, 181));
}

TEST_F(FrameTest, AmplitudeFactorZeroIsRuntimeError200AtTheAmplitudeLabel) {
  // Given the amplitude factor 0
  RunParams.AmpFactor = 0;
  // When the frame is drawn, then the program ends with runtime error 200
  const sys::Termination end = ExpectTermination([] { DrawFrame(true); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, 200);
  // And everything before the amplitude label is on the screen
  Picture expected = FramePicture("t=10.0s", "");
  EXPECT_EQ(Screen().Difference(expected), "");
}

}  // namespace
