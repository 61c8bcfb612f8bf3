// The limited integrator: rectangle rule with the current input, clamped state, fixed order
// of operations, runtime errors of its division.
#include "blocks/integrator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/system.h"
#include "tests/support/test_host.h"

namespace {

using testing_support::ExpectTermination;

class IntegratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    for (IntegratorBlock& block : Integrators.entries) block = {1.0, 10.0, -10.0, 0.0};
  }
};

TEST_F(IntegratorTest, ConstantInputRampsBySampleTimeOverTiUntilTheUpperLimitThenTurnsBack) {
  // Given Ti = 1, YMax = 10, T = 0.1 and a reset state
  // When the input is 1 for 120 samples
  Real y;
  for (int k = 0; k < 120; ++k) {
    y = IntegratorStep(1, 1.0);
    // Then the input of sample k already acts on its output: 0.1 per sample
    if (k < 95) {
      EXPECT_NEAR(y.Value(), 0.1 * (k + 1), 1e-12) << "k = " << k;
    }
  }
  // and the output stops at the limit itself
  EXPECT_EQ(y.Value(), 10.0);
  // When the input turns to -1, the output leaves the limit at the very next sample
  EXPECT_DOUBLE_EQ(IntegratorStep(1, -1.0).Value(), 9.9);
  EXPECT_DOUBLE_EQ(IntegratorStep(1, -1.0).Value(), 9.8);
}

TEST_F(IntegratorTest, NegativeInputStopsAtTheLowerLimit) {
  Real y;
  for (int k = 0; k < 50; ++k) y = IntegratorStep(1, -3.0);
  EXPECT_EQ(y.Value(), -10.0);
  EXPECT_DOUBLE_EQ(IntegratorStep(1, 1.0).Value(), -9.9);
}

TEST_F(IntegratorTest, ZeroInputKeepsTheOutput) {
  const double starts[] = {0.0, 3.25, -7.125, 10.0, -10.0, 1e-9};
  for (double start : starts) {
    // Given an integrator standing at `start`
    Integrators[1].Y = start;
    // When the input is exactly 0 for a few samples, Then the output does not move
    for (int k = 0; k < 3; ++k) EXPECT_EQ(IntegratorStep(1, 0.0).Value(), start);
  }
}

TEST_F(IntegratorTest, LowerLimitIsTestedAfterTheUpperOne) {
  // Given crossed limits, YMin above YMax
  Integrators[1] = {1.0, 1.0, 2.0, 0.0};
  // Then every output is YMin, whatever the input
  const double inputs[] = {0.0, 100.0, -100.0};
  for (double x : inputs) EXPECT_EQ(IntegratorStep(1, x).Value(), 2.0) << x;
}

TEST_F(IntegratorTest, LimitsReplaceOnlyValuesStrictlyBeyondThem) {
  struct Case {
    double yMax, yMin, x;
    double out;
  };
  // A sum equal to a limit is kept, so +0 under a limit of -0 stays +0; a sum beyond a limit
  // becomes that limit, sign of zero and all.
  const Case cases[] = {{-0.0, -1.0, 0.0, 0.0},  {1.0, -0.0, 0.0, 0.0}, {-0.0, -1.0, 5.0, -0.0},
                        {1.0, -0.0, -5.0, -0.0}, {0.5, -0.5, 5.0, 0.5}, {0.5, -0.5, -5.0, -0.5}};
  for (const Case& c : cases) {
    Integrators[1] = {1.0, c.yMax, c.yMin, 0.0};
    const Real y = IntegratorStep(1, c.x);
    EXPECT_EQ(y.Value(), c.out);
    EXPECT_EQ(std::signbit(y.Value()), std::signbit(c.out))
        << c.yMax << " " << c.yMin << " " << c.x;
  }
}

TEST_F(IntegratorTest, BlocksOfTheTableKeepTheirOwnState) {
  Integrators[2].Ti = 0.5;
  IntegratorStep(1, 1.0);
  IntegratorStep(2, 1.0);
  IntegratorStep(2, 1.0);
  EXPECT_DOUBLE_EQ(Integrators[1].Y.Value(), 0.1);
  EXPECT_DOUBLE_EQ(Integrators[2].Y.Value(), 0.4);
  EXPECT_EQ(Integrators[3].Y.Value(), 0.0);
}

TEST_F(IntegratorTest, QuotientIsFormedFirstThenTimesInputPlusState) {
  struct Case {
    double t, ti, x, y;
  };
  // Cases in which T * x / Ti or (T * x) / Ti + Y would end in other bits.
  const Case cases[] = {{0.1, 3.0, 3.0, 0.0}, {0.1, 7.0, 0.7, 0.0}, {0.1, 0.3, 0.7, 0.25}};
  for (const Case& c : cases) {
    RunParams.SampleTime = c.t;
    Integrators[1] = {c.ti, 1e9, -1e9, c.y};
    const double expected = (c.t / c.ti) * c.x + c.y;
    ASSERT_NE(expected, c.t * c.x / c.ti + c.y) << "the case must tell the orders apart";
    EXPECT_EQ(IntegratorStep(1, c.x).Value(), expected) << c.ti << " " << c.x;
  }
}

TEST_F(IntegratorTest, ArithmeticFaultsEndTheProgramWithRuntimeErrors) {
  struct Case {
    double t, ti, x;
    int error;
  };
  const Case cases[] = {
      {0.1, 0.0, 1.0, sys::kDivisionByZero},  // Ti = 0
      {0.1, 0.0, 0.0, sys::kDivisionByZero},  // even with input 0
      {1e10, 1e-300, 1.0, sys::kFloatingPointOverflow},
      {1.0, 0.1, DBL_MAX, sys::kFloatingPointOverflow},
  };
  for (const Case& c : cases) {
    RunParams.SampleTime = c.t;
    Integrators[1] = {c.ti, DBL_MAX, -DBL_MAX, 0.0};
    const sys::Termination t = ExpectTermination([&] { IntegratorStep(1, c.x); });
    EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
    EXPECT_EQ(t.exitCode, c.error) << c.t << " " << c.ti << " " << c.x;
  }
}

}  // namespace
