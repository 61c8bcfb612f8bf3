// The excitation signals u(k): impulse of area 1 at sample 1, ramp of slope 1 per second, step.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/test_host.h"
#include "workbench/model.h"

namespace {

struct ExciteCase {
  ExcitationKind kind;
  double sampleTime;
  SampleIndex k;
  double expected;
};

class ExciteTest : public ::testing::TestWithParam<ExciteCase> {};

TEST_P(ExciteTest, GivesTheSignalOfTheChosenKind) {
  // Given the excitation kind and sampling time of the run
  const ExciteCase c = GetParam();
  RunParams = RunParamsRecord{};
  RunParams.Excitation = c.kind;
  RunParams.SampleTime = c.sampleTime;
  // When sample k is excited, then u(k) is the signal's value there
  EXPECT_DOUBLE_EQ(Excite(c.k).Value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ExciteTest,
    ::testing::Values(
        // The impulse stands at sample 1 with height 1 / T, zero everywhere else.
        ExciteCase{ExcitationKind::Impulse, 0.1, 0, 0.0},
        ExciteCase{ExcitationKind::Impulse, 0.1, 1, 1.0 / 0.1},
        ExciteCase{ExcitationKind::Impulse, 0.1, 2, 0.0},
        ExciteCase{ExcitationKind::Impulse, 0.1, 100, 0.0},
        ExciteCase{ExcitationKind::Impulse, 0.5, 1, 2.0},
        ExciteCase{ExcitationKind::Impulse, -0.25, 1, -4.0},
        // The ramp is the time of sample k.
        ExciteCase{ExcitationKind::Ramp, 0.1, 0, 0.0},
        ExciteCase{ExcitationKind::Ramp, 0.1, 1, 0.1},
        ExciteCase{ExcitationKind::Ramp, 0.1, 7, 7 * 0.1},
        ExciteCase{ExcitationKind::Ramp, 0.5, 40000, 20000.0},
        // Runs count past the 16- and 32-bit ranges; the ramp still is the sample's time.
        ExciteCase{ExcitationKind::Ramp, 0.25, 3000000000, 750000000.0},
        // The step is 1 from sample 0 on.
        ExciteCase{ExcitationKind::Step, 0.1, 0, 1.0},
        ExciteCase{ExcitationKind::Step, 0.1, 1, 1.0},
        ExciteCase{ExcitationKind::Step, 0.0, 32767, 1.0}),
    [](const ::testing::TestParamInfo<ExciteCase>& param) {
      const ExciteCase& c = param.param;
      const char* kind = c.kind == ExcitationKind::Impulse ? "Impulse"
                         : c.kind == ExcitationKind::Ramp  ? "Ramp"
                                                           : "Step";
      return std::string(kind) + "_T_" + testing_support::NumberName(c.sampleTime) + "_k_" +
             std::to_string(c.k);
    });

TEST(ExciteRamp, OverflowOfTheRealRangeIsRuntimeError205) {
  // Given a ramp with a sampling time near the largest real
  RunParams = RunParamsRecord{};
  RunParams.Excitation = ExcitationKind::Ramp;
  RunParams.SampleTime = 1e308;
  // When a later sample is excited, then the product leaves the range of reals
  const sys::Termination end = testing_support::ExpectTermination([] { Excite(10); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, 205);
}

}  // namespace
