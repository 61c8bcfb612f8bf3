// The label texts of the plot frame: the time range at the end of the time axis and the value
// of the amplitude axis' main tick.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

struct LabelCase {
  double value;
  std::string expected;
};

class TimeLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TimeLabelTest, FormatsTheTimeRangeByItsSize) {
  // Given a time range, when its label is formed, then it reads as expected
  EXPECT_EQ(TimeLabel(Real(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TimeLabelTest,
    ::testing::Values(
        // Below 1: three decimals; below 10: two; otherwise one.
        LabelCase{0.5, "t=0.500s"}, LabelCase{0.0125, "t=0.013s"}, LabelCase{0.9994, "t=0.999s"},
        LabelCase{0.9999, "t=1.000s"}, LabelCase{1.0, "t=1.00s"}, LabelCase{5.0, "t=5.00s"},
        // The rule is chosen by the value; rounding to the decimals comes afterwards.
        LabelCase{9.999, "t=10.00s"}, LabelCase{10.0, "t=10.0s"}, LabelCase{100.0, "t=100.0s"},
        // The number is cut to its first five characters.
        LabelCase{1000.0, "t=1000.s"}, LabelCase{123456.0, "t=12345s"}, LabelCase{-2.0, "t=-2.00s"},
        LabelCase{-0.5, "t=-0.50s"},
        // A negative range keeps its sign even where it rounds to zero: "-0.000", cut.
        LabelCase{-0.0004, "t=-0.00s"}),
    [](const ::testing::TestParamInfo<LabelCase>& param) {
      return "range_" + testing_support::NumberName(param.param.value);
    });

class AmpLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AmpLabelTest, ShowsTheOutputAtTheMainTick) {
  // Given an amplitude factor, when its label is formed, then it shows 1 / factor
  EXPECT_EQ(AmpLabel(Real(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Factors, AmpLabelTest,
                         ::testing::Values(
                             // From 1.005 on: two decimals.
                             LabelCase{2.0, "0.50"}, LabelCase{4.0, "0.25"},
                             LabelCase{1000.0, "0.00"}, LabelCase{1.005, "1.00"},
                             // A factor that rounds to 1.00 shows the fixed text.
                             LabelCase{1.0, "1.0"}, LabelCase{0.999, "1.0"},
                             LabelCase{1.004, "1.0"}, LabelCase{0.995, "1.0"},
                             // Up to 0.01: no decimals, cut to five characters.
                             LabelCase{0.01, "100"}, LabelCase{0.0078125, "128"},
                             LabelCase{0.001, "1000"}, LabelCase{0.000001, "10000"},
                             LabelCase{-1.0, "-1"}, LabelCase{-0.5, "-2"},
                             // 1 / -3 and 1 / -1000 round to zero and stay negative.
                             LabelCase{-3.0, "-0"}, LabelCase{-1000.0, "-0"}, LabelCase{-2.0, "-1"},
                             // Otherwise one decimal.
                             LabelCase{0.5, "2.0"}, LabelCase{0.25, "4.0"}, LabelCase{0.1, "10.0"},
                             LabelCase{0.015625, "64.0"}, LabelCase{0.0100001, "100.0"},
                             LabelCase{0.994, "1.0"}, LabelCase{0.3, "3.3"}),
                         [](const ::testing::TestParamInfo<LabelCase>& param) {
                           return "factor_" + testing_support::NumberName(param.param.value);
                         });

struct FailureCase {
  double ampFactor;
  int runtimeError;
};

class AmpLabelFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AmpLabelFailureTest, EndsTheProgramWithARuntimeError) {
  // Given a factor the label cannot be formed for, when it is formed, then the program ends
  const sys::Termination end =
      testing_support::ExpectTermination([] { AmpLabel(Real(GetParam().ampFactor)); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, GetParam().runtimeError);
}

INSTANTIATE_TEST_SUITE_P(Factors, AmpLabelFailureTest,
                         ::testing::Values(
                             // 1 / 0
                             FailureCase{0.0, 200},
                             // The test of the second rule rounds factor * 100 first.
                             FailureCase{-1e20, 207}),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                           return "factor_" + testing_support::NumberName(param.param.ampFactor);
                         });

}  // namespace
