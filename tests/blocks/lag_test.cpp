// The first-order lag: backward-difference response, pass-through with T1 = 0, fixed order of
// operations, runtime error of its division.
#include "blocks/lag.h"

#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/support/test_host.h"

namespace {

using testing_support::ExpectTermination;

class LagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    for (LagBlock& block : Lags.entries) block = {1.0, 2.0, 0.0};
  }
};

TEST_F(LagTest, StepResponseStartsAtKTOverT1PlusTAndApproachesK) {
  // Given T1 = 1, K = 2, T = 0.1 and Y = 0, When the input is 1
  const Real first = LagStep(1, 1.0);
  // Then the first output is 0.2 / 1.1
  EXPECT_DOUBLE_EQ(first.Value(), 0.2 / 1.1);
  EXPECT_NEAR(first.Value(), 0.1818, 1e-4);
  // and every further output closes the gap to K by the factor T1 / (T1 + T)
  Real previous = first;
  for (int k = 1; k < 400; ++k) {
    const Real y = LagStep(1, 1.0);
    EXPECT_NEAR(2.0 - y.Value(), (2.0 - previous.Value()) / 1.1, 1e-12) << "k = " << k;
    previous = y;
  }
  EXPECT_NEAR(previous.Value(), 2.0, 1e-12);
}

TEST_F(LagTest, ZeroTimeConstantPassesKTimesTheInputStraightThrough) {
  Lags[1] = {0.0, 2.5, 123.0};
  const double inputs[] = {1.0, -3.0, 0.0, 0.4};
  for (double x : inputs) EXPECT_DOUBLE_EQ(LagStep(1, x).Value(), 2.5 * x) << x;
}

TEST_F(LagTest, BlocksOfTheTableKeepTheirOwnState) {
  Lags[2] = {0.0, 3.0, 0.0};
  LagStep(1, 1.0);
  LagStep(2, 1.0);
  EXPECT_DOUBLE_EQ(Lags[1].Y.Value(), 0.2 / 1.1);
  EXPECT_DOUBLE_EQ(Lags[2].Y.Value(), 3.0);
  EXPECT_EQ(Lags[3].Y.Value(), 0.0);
}

TEST_F(LagTest, CoefficientsAreFormedAsKTOverT1PlusTAndT1OverT1PlusT) {
  struct Case {
    double t1, k, x, y;
  };
  // Cases in which K * (T / (T1 + T)) or (K T x + T1 Y) / (T1 + T) would end in other bits.
  const Case cases[] = {{0.3, 0.7, 0.3, 0.3}, {0.3, 0.7, 1.7, 1.3}, {0.3, 0.7, 2.9, 1.7}};
  for (const Case& c : cases) {
    Lags[1] = {c.t1, c.k, c.y};
    const double t = 0.1;
    const double span = c.t1 + t;
    const double expected = (c.k * t / span) * c.x + (c.t1 / span) * c.y;
    ASSERT_NE(expected, c.k * (t / span) * c.x + (c.t1 / span) * c.y);
    ASSERT_NE(expected, (c.k * t * c.x + c.t1 * c.y) / span);
    EXPECT_EQ(LagStep(1, c.x).Value(), expected) << c.t1 << " " << c.k << " " << c.x;
  }
}

TEST_F(LagTest, ParametersChangedBetweenSamplesActAtTheNextSample) {
  struct Case {
    const char* what;
    void (*change)();
    double expected;  // the next output, from Y = 0.2 / 1.1 and input 1
  };
  const double y0 = 0.2 / 1.1;
  const Case cases[] = {
      {"K", [] { Lags[1].K = 4.0; }, (4.0 * 0.1 / 1.1) * 1.0 + (1.0 / 1.1) * y0},
      {"T1", [] { Lags[1].T1 = 0.5; }, (2.0 * 0.1 / 0.6) * 1.0 + (0.5 / 0.6) * y0},
      {"T", [] { RunParams.SampleTime = 0.2; }, (2.0 * 0.2 / 1.2) * 1.0 + (1.0 / 1.2) * y0},
      {"nothing", [] {}, (2.0 * 0.1 / 1.1) * 1.0 + (1.0 / 1.1) * y0},
  };
  for (const Case& c : cases) {
    // Given a lag that has run one sample with T1 = 1, K = 2, T = 0.1
    SetUp();
    ASSERT_EQ(LagStep(1, 1.0).Value(), y0);
    // When a parameter changes, Then the next sample uses its new value
    c.change();
    EXPECT_EQ(LagStep(1, 1.0).Value(), c.expected) << c.what;
  }
}

TEST_F(LagTest, TimeConstantOfMinusTIsADivisionByZeroAtEverySample) {
  // Given a lag that has run, then T1 + T = 0
  LagStep(1, 1.0);
  Lags[1].T1 = -0.1;
  // When the lag is stepped, Then the program ends with runtime error 200, every time
  for (int attempt = 0; attempt < 2; ++attempt) {
    const sys::Termination t = ExpectTermination([] { LagStep(1, 1.0); });
    EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
    EXPECT_EQ(t.exitCode, sys::kDivisionByZero);
  }
  // and with T1 back at 1 the lag goes on from its state
  Lags[1].T1 = 1.0;
  const double y = (2.0 * 0.1 / 1.1) * 1.0 + (1.0 / 1.1) * (0.2 / 1.1);
  EXPECT_EQ(LagStep(1, 1.0).Value(), y);
}

}  // namespace
