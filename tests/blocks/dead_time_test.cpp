// The dead-time line: the delay n = Round(Tt / T), the shift register over the first n
// entries, the cap at the line's 100 entries, runtime errors of the quotient and the rounding.
#include "blocks/dead_time.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/system.h"
#include "tests/support/test_host.h"

namespace {

using testing_support::ExpectTermination;

class DeadTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    DeadTimeLine.Tt = 0.1;
    DeadTimeLine.Buf.Clear();
  }

  // Feeds x(k) = k + 1 for `samples` samples and checks y(k) = x(k - n), 0 before the first
  // n samples have passed.
  static void ExpectDelayOf(int n, int samples) {
    for (int k = 0; k < samples; ++k) {
      const double expected = k >= n ? static_cast<double>(k - n + 1) : 0.0;
      ASSERT_EQ(DeadTimeStep(static_cast<double>(k + 1)).Value(), expected)
          << "n = " << n << ", k = " << k;
    }
  }
};

struct DelayCase {
  double tt, t;
  int n;  // the delay in samples
};

TEST_F(DeadTimeTest, DelayIsTtOverTRoundedHalvesAwayFromZero) {
  const DelayCase cases[] = {
      {0.75, 0.5, 2},                      // 1.5 rounds up
      {0.5, 0.5, 1},                       // Tt = T: the previous sample's input
      {0.1, 0.25, 0},                      // 0.4: no delay
      {1.0, 2.0, 1},                       // 0.5 rounds up
      {1.0, 2.5, 0},                       // 0.4
      {1.0, 0.1, 10},                      //
      {0.1, 0.00125, 80}, {-0.3, 0.1, 0},  // a negative dead time: no delay either
      {1.0, 0.01, 100},                    // the full line
  };
  for (const DelayCase& c : cases) {
    // Given a freshly cleared line with Tt and T
    RunParams.SampleTime = c.t;
    DeadTimeLine.Tt = c.tt;
    DeadTimeLine.Buf.Clear();
    EXPECT_EQ(DeadTimeSamples(), c.n) << c.tt << " / " << c.t;
    // When inputs 1, 2, 3, ... pass, Then they come out n samples later, after n zeros
    ExpectDelayOf(c.n, 250);
  }
}

TEST_F(DeadTimeTest, ShiftsOnlyTheFirstNEntries) {
  // Given Tt = 3 T and a line filled with marks
  DeadTimeLine.Tt = 0.3;
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = 1000.0 + i;
  // When one sample passes
  const Real out = DeadTimeStep(-5.0);
  // Then Buf[1] leaves, Buf[2..3] move down, the input goes to Buf[3] and the rest stays
  EXPECT_EQ(out.Value(), 1001.0);
  EXPECT_EQ(DeadTimeLine.Buf[1].Value(), 1002.0);
  EXPECT_EQ(DeadTimeLine.Buf[2].Value(), 1003.0);
  EXPECT_EQ(DeadTimeLine.Buf[3].Value(), -5.0);
  for (int i = 4; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), 1000.0 + i) << i;
}

TEST_F(DeadTimeTest, WithoutDelayTheInputPassesAndTheBufferIsUntouched) {
  DeadTimeLine.Tt = 0.04;  // 0.4 samples
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = 1000.0 + i;
  const double inputs[] = {7.0, -2.5, 0.0};
  for (double x : inputs) EXPECT_EQ(DeadTimeStep(x).Value(), x);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), 1000.0 + i) << i;
}

TEST_F(DeadTimeTest, DelaysBeyondTheLineAreCappedAtItsHundredEntries) {
  // Sampling times so short that Tt spans more than 100 samples: the line then delays by
  // the 100 samples it holds. Buf ends its global record, so a write past Buf[100] would land
  // in the sanitizer build's guard zone.
  const DelayCase cases[] = {
      {1.0, 1.0 / 100.4, 100},  // 100.4 rounds to 100 on its own
      {1.0, 1.0 / 100.5, 100},  // 100.5 would be 101
      {0.1, 0.0005, 100},       // 200
      {0.1, 1e-9, 100},         // 10^8
  };
  for (const DelayCase& c : cases) {
    RunParams.SampleTime = c.t;
    DeadTimeLine.Tt = c.tt;
    DeadTimeLine.Buf.Clear();
    EXPECT_EQ(DeadTimeSamples(), c.n) << c.tt << " / " << c.t;
    ExpectDelayOf(c.n, 300);
    // and the newest input sits in Buf[100], the oldest still in flight in Buf[1]
    EXPECT_EQ(DeadTimeLine.Buf[100].Value(), 300.0);
    EXPECT_EQ(DeadTimeLine.Buf[1].Value(), 201.0);
  }
}

TEST_F(DeadTimeTest, DeadTimeInEffectIsReportedWhereTheLineCutsItShort) {
  struct Case {
    double tt, t;
    std::optional<double> inEffect;
  };
  const Case cases[] = {
      {1.0, 0.001, 100 * 0.001},                // 1000 samples: the line's 100
      {0.1, 0.0005, 100 * 0.0005},              // 200
      {1.0, 1.0 / 100.5, 100 * (1.0 / 100.5)},  // 100.5 would be 101
      {1.0, 1.0 / 100.4, std::nullopt},         // 100.4 rounds to 100: the line holds it
      {1.0, 0.01, std::nullopt},                // the full line
      {1.0, 0.3, std::nullopt},                 // 3 samples: rounding, no cut
      {-1.0, 0.001, std::nullopt},              // no delay at all
      // Where a run ends the program (T = 0, a quotient beyond 32 bits), nothing is reported.
      {1.0, 0.0, std::nullopt},
      {1e10, 1e-3, std::nullopt},
      {1e300, 1e-300, std::nullopt},
  };
  for (const Case& c : cases) {
    // Given Tt and T and a line holding marks,
    RunParams.SampleTime = c.t;
    DeadTimeLine.Tt = c.tt;
    for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = 1000.0 + i;
    // when the dead time in effect is asked for, then it is 100 T where the line cuts Tt short,
    // and nothing else, and the line is untouched.
    EXPECT_EQ(DeadTimeInEffect(), c.inEffect) << c.tt << " / " << c.t;
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(DeadTimeLine.Buf[i].Value(), 1000.0 + i) << i;
  }
}

TEST_F(DeadTimeTest, DelayIsWorkedOutAfreshAtEverySample) {
  // Given a line with n = 3 holding 1, 2, 3
  DeadTimeLine.Tt = 0.3;
  for (double x : {1.0, 2.0, 3.0}) DeadTimeStep(x);
  // When Tt becomes one sample, Then the next sample returns Buf[1] and stores into Buf[1]
  DeadTimeLine.Tt = 0.1;
  EXPECT_EQ(DeadTimeSamples(), 1);
  EXPECT_EQ(DeadTimeStep(4.0).Value(), 1.0);
  EXPECT_EQ(DeadTimeLine.Buf[1].Value(), 4.0);
  EXPECT_EQ(DeadTimeLine.Buf[2].Value(), 2.0);  // beyond n: left as it was
  EXPECT_EQ(DeadTimeLine.Buf[3].Value(), 3.0);
  // When T changes so that n = 2
  RunParams.SampleTime = 0.05;
  EXPECT_EQ(DeadTimeSamples(), 2);
  EXPECT_EQ(DeadTimeStep(5.0).Value(), 4.0);
  EXPECT_EQ(DeadTimeLine.Buf[1].Value(), 2.0);
  EXPECT_EQ(DeadTimeLine.Buf[2].Value(), 5.0);
  EXPECT_EQ(DeadTimeLine.Buf[3].Value(), 3.0);
  // and when Tt drops below half a sample the input passes
  DeadTimeLine.Tt = 0.02;
  EXPECT_EQ(DeadTimeStep(6.0).Value(), 6.0);
}

TEST_F(DeadTimeTest, ArithmeticFaultsEndTheProgramWithRuntimeErrors) {
  struct Case {
    double tt, t;
    int error;
  };
  const Case cases[] = {
      {0.1, 0.0, sys::kDivisionByZero},
      {0.0, 0.0, sys::kDivisionByZero},
      {3e9, 1.0, sys::kInvalidFloatingPointOperation},  // rounds past 2^31
      {-3e9, 1.0, sys::kInvalidFloatingPointOperation},
  };
  for (const Case& c : cases) {
    // Given a line that has run with T = 0.1 s
    RunParams.SampleTime = 0.1;
    DeadTimeLine.Tt = 0.1;
    DeadTimeStep(1.0);
    // When Tt and T change to the faulty pair, Then every sample ends with the error
    RunParams.SampleTime = c.t;
    DeadTimeLine.Tt = c.tt;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const sys::Termination t = ExpectTermination([] { DeadTimeStep(1.0); });
      EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
      EXPECT_EQ(t.exitCode, c.error) << c.tt << " / " << c.t;
    }
  }
}

}  // namespace
