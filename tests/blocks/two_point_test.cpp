// The two-point element: hysteresis with switching tests that include equality, and the
// on-state known only by comparing the output with YHigh.
#include "blocks/two_point.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/case_name.h"

namespace {

struct Case {
  const char* what;
  double xOn, xOff, yHigh, yLow;
  std::vector<double> inputs;
  std::vector<double> outputs;  // one per input
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class TwoPointTest : public ::testing::TestWithParam<Case> {};

TEST_P(TwoPointTest, SwitchesByItsThresholds) {
  const Case& c = GetParam();
  // Given an element after a reset: off, at YLow
  TwoPointBlock = {c.xOn, c.xOff, c.yHigh, c.yLow, c.yLow};
  ASSERT_EQ(c.inputs.size(), c.outputs.size());
  // When the inputs pass one per sample, Then the outputs are the expected levels
  for (std::size_t k = 0; k < c.inputs.size(); ++k) {
    EXPECT_EQ(TwoPointStep(c.inputs[k]).Value(), c.outputs[k]) << c.what << ", k = " << k;
    EXPECT_EQ(TwoPointBlock.Y.Value(), c.outputs[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoPointTest,
    ::testing::Values(Case{"starts off and stays off below XOn",
                           0.2,
                           -0.2,
                           1.0,
                           -1.0,
                           {0.0, 0.19999999999999998, -5.0},
                           {-1.0, -1.0, -1.0}},
                      Case{"an input exactly XOn switches on, exactly XOff switches off",
                           0.2,
                           -0.2,
                           1.0,
                           -1.0,
                           {0.2, -0.19999999999999998, -0.2, -0.2},
                           {1.0, 1.0, -1.0, -1.0}},
                      Case{"inside the hysteresis band the element keeps its state",
                           0.2,
                           -0.2,
                           1.0,
                           -1.0,
                           {0.1, 0.5, 0.1, -0.1, 0.19, -0.5, -0.1, 0.1, 0.19},
                           {-1.0, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0, -1.0, -1.0}},
                      Case{"XOn = XOff = 0 with input 0 alternates, on first",
                           0.0,
                           0.0,
                           1.0,
                           -1.0,
                           {0.0, 0.0, 0.0, 0.0, 0.0},
                           {1.0, -1.0, 1.0, -1.0, 1.0}},
                      Case{"YHigh = YLow = 0 counts as on for ever and stays at 0",
                           0.2,
                           -0.2,
                           0.0,
                           0.0,
                           {1.0, -1.0, 0.0, 5.0, -5.0},
                           {0.0, 0.0, 0.0, 0.0, 0.0}},
                      Case{"levels need not be symmetric",
                           1.0,
                           0.5,
                           3.0,
                           0.25,
                           {1.0, 0.6, 0.5, 0.9},
                           {3.0, 3.0, 0.25, 0.25}}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return testing_support::CaseName(param.param.what);
    });

TEST(TwoPoint, AnOutputThatIsNotYHighCountsAsOff) {
  // Given an element whose output was set to neither level
  TwoPointBlock = {0.2, -0.2, 1.0, -1.0, 0.5};
  // When the input is at or below XOff, Then nothing switches (an off element ignores XOff)
  EXPECT_EQ(TwoPointStep(-1.0).Value(), 0.5);
  // and an input at XOn switches it on
  EXPECT_EQ(TwoPointStep(0.2).Value(), 1.0);
}

}  // namespace
