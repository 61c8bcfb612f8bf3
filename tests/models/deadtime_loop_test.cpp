// The dead-time loop: plateaus of its responses, the dead time's rounding, its function keys
// with the bound of F4, and its reset.
#include "models/deadtime_loop/deadtime_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/system.h"
#include "tests/models/help_defaults.h"
#include "tests/models/model_docs.h"
#include "tests/models/model_run.h"
#include "tests/support/test_host.h"

namespace {

using namespace model_testing;
using testing_support::ExpectTermination;

class DeadTimeLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    RunParams.Excitation = ExcitationKind::Step;
    ModelInit();
  }

  // Checks that `y` holds each of `levels` for `hold` samples in turn.
  static void ExpectPlateaus(const std::vector<double>& y, const std::vector<double>& levels,
                             int hold) {
    ASSERT_GE(y.size(), levels.size() * static_cast<std::size_t>(hold));
    for (std::size_t k = 0; k < levels.size() * static_cast<std::size_t>(hold); ++k) {
      EXPECT_NEAR(y[k], levels[k / static_cast<std::size_t>(hold)], 1e-12) << "k = " << k;
    }
  }
};

TEST_F(DeadTimeLoopTest, StepResponseHoldsEachValueForElevenSamplesAndDiesOut) {
  // Given the defaults and T = 0.1 s (n = 10), When a step is applied
  const std::vector<double> y = RunSamples(1100);
  // Then the output jumps every n + 1 samples
  ExpectPlateaus(y, {1.0, 0.2, 0.84, 0.328, 0.7376}, 11);
  // towards 1 / 1.8
  EXPECT_NEAR(y.back(), 1.0 / 1.8, 1e-9);
}

TEST_F(DeadTimeLoopTest, ImpulseEchoesEveryElevenSamplesWithFactorMinusZeroPointEight) {
  RunParams.Excitation = ExcitationKind::Impulse;
  const std::vector<double> y = RunSamples(100);
  // y(1) = 1 / T, y(12) = -8, y(23) = 6.4, y(34) = -5.12, ...; every other sample is 0
  double echo = 10.0;
  for (int k = 0; k < 100; ++k) {
    if (k % 11 == 1) {
      EXPECT_NEAR(y[static_cast<std::size_t>(k)], echo, 1e-12) << "k = " << k;
      echo *= -0.8;
    } else {
      EXPECT_EQ(y[static_cast<std::size_t>(k)], 0.0) << "k = " << k;
    }
  }
  EXPECT_NEAR(y[12], -8.0, 1e-12);
  EXPECT_NEAR(y[23], 6.4, 1e-12);
  EXPECT_NEAR(y[34], -5.12, 1e-12);
}

TEST_F(DeadTimeLoopTest, DeadTimeRoundsToWholeSamplesHalvesAwayFromZero) {
  struct Case {
    double t;
    int hold;  // n + 1
  };
  const Case cases[] = {
      {0.5, 3},  // n = 2
      {2.0, 2},  // 0.5 rounds up to n = 1
      {2.5, 1},  // 0.4 rounds to n = 0: feedback delayed by one sample only
      {0.1, 11},
  };
  for (const Case& c : cases) {
    RunParams.SampleTime = c.t;
    ExpectPlateaus(RunSamples(5 * c.hold), {1.0, 0.2, 0.84, 0.328, 0.7376}, c.hold);
  }
}

TEST_F(DeadTimeLoopTest, DoubledFeedbackGainGivesAGrowingOscillation) {
  // Given one press of F6 (FeedbackGain 1.6)
  ModelKey(kF6);
  ASSERT_EQ(FeedbackGain.Value(), 1.6);
  // Then the step response runs 1, -0.6, 1.96, -2.136, 4.4176, each held for 11 samples
  ExpectPlateaus(RunSamples(55), {1.0, -0.6, 1.96, -2.136, 4.4176}, 11);
}

TEST_F(DeadTimeLoopTest, SignalsHoldErrorDelayedOutputAndFeedback) {
  RunParams.Excitation = ExcitationKind::Ramp;
  ModelInit();
  ModelKey(kF2);  // ForwardGain 2, so that error and output differ
  ModelReset();
  std::vector<double> outputs;
  double previousFeedback = 0.0;
  for (std::int32_t k = 0; k < 40; ++k) {
    const Real y = ModelStep(k);
    outputs.push_back(y.Value());
    EXPECT_EQ(RunParams.LoopInput.Value(), Excite(k).Value());
    EXPECT_EQ(RunParams.LoopOutput.Value(), y.Value());
    EXPECT_EQ(Signals[1].Value(), RunParams.LoopInput.Value() - previousFeedback) << k;
    EXPECT_EQ(y.Value(), (ForwardGain * Signals[1]).Value());
    const double delayed = k >= 10 ? outputs[static_cast<std::size_t>(k - 10)] : 0.0;
    EXPECT_EQ(Signals[2].Value(), delayed) << "k = " << k;
    EXPECT_EQ(Signals[3].Value(), (FeedbackGain * Signals[2]).Value());
    for (int i = 4; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0);
    previousFeedback = Signals[3].Value();
  }
}

struct KeyCase {
  std::uint8_t key;
  double forwardGain, tt, feedbackGain;
};

TEST_F(DeadTimeLoopTest, FunctionKeysHalveOrDoubleOneParameterEach) {
  const KeyCase cases[] = {
      {kF1, 0.5, 1.0, 0.8},   {kF2, 2.0, 1.0, 0.8},    {kF3, 1.0, 0.5, 0.8}, {kF4, 1.0, 2.0, 0.8},
      {kF5, 1.0, 1.0, 0.4},   {kF6, 1.0, 1.0, 1.6},    {kF7, 1.0, 1.0, 0.8}, {kF8, 1.0, 1.0, 0.8},
      {kF9, 1.0, 1.0, 0.8},   {kF10, 1.0, 1.0, 0.8},   {kUp, 1.0, 1.0, 0.8}, {kDown, 1.0, 1.0, 0.8},
      {kLeft, 1.0, 1.0, 0.8}, {kRight, 1.0, 1.0, 0.8}, {0, 1.0, 1.0, 0.8},   {58, 1.0, 1.0, 0.8},
  };
  for (const KeyCase& c : cases) {
    ModelInit();
    ModelKey(c.key);
    EXPECT_EQ(ForwardGain.Value(), c.forwardGain) << "key " << int(c.key);
    EXPECT_EQ(DeadTimeLine.Tt.Value(), c.tt) << "key " << int(c.key);
    EXPECT_EQ(FeedbackGain.Value(), c.feedbackGain) << "key " << int(c.key);
  }
}

TEST_F(DeadTimeLoopTest, DoublingTheDeadTimeIsRefusedPastFiftySamples) {
  // Given T = 0.03125 s: F4 doubles Tt from 1 s to 2 s, 64 samples
  RunParams.SampleTime = 0.03125;
  ModelKey(kF4);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 2.0);
  EXPECT_EQ(DeadTimeSamples(), 64);
  // and refuses a second doubling, 50 T = 1.5625 s being less than 2 s
  ModelKey(kF4);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 2.0);
  // With 50 T equal to Tt the doubling is allowed
  RunParams.SampleTime = 0.02;
  ASSERT_EQ((Real(50.0) * RunParams.SampleTime).Value(), 1.0);
  ModelInit();
  ModelKey(kF4);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 2.0);
  EXPECT_EQ(DeadTimeSamples(), 100);
  ModelKey(kF4);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 2.0);
}

TEST_F(DeadTimeLoopTest, HalvedBelowHalfASampleTheDeadTimeComesBackOneStepPerDoubling) {
  // Given F3 pressed until Tt is below T / 2: 1 s -> 0.03125 s, 0.3125 samples
  Press(kF3, 5);
  ASSERT_EQ(DeadTimeSamples(), 0);
  ExpectPlateaus(RunSamples(4), {1.0, 0.2, 0.84, 0.328}, 1);
  // When F4 is pressed, Then Tt doubles one step per press
  const double expected[] = {0.0625, 0.125, 0.25, 0.5, 1.0};
  for (double tt : expected) {
    ModelKey(kF4);
    EXPECT_EQ(DeadTimeLine.Tt.Value(), tt);
  }
}

TEST_F(DeadTimeLoopTest, GainsHalvedToZeroStayAtZeroAndOverflowEndsWith205) {
  // Halving a gain without end leaves it at 0, where doubling keeps it
  Press(kF1, 1100);
  EXPECT_EQ(ForwardGain.Value(), 0.0);
  Press(kF2, 3);
  EXPECT_EQ(ForwardGain.Value(), 0.0);
  // Doubling without end overflows
  const sys::Termination t = ExpectTermination([] { Press(kF6, 1100); });
  EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(t.exitCode, sys::kFloatingPointOverflow);
}

TEST_F(DeadTimeLoopTest, ResetClearsTheWholeLineAndTheSignalsButKeepsTt) {
  // Given a changed dead time and a line whose every entry is dirty
  ModelKey(kF3);
  const std::vector<double> first = RunSamples(30);
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = 7.0;
  for (int i = 1; i <= 20; ++i) Signals[i] = 7.0;
  // When the model is reset
  ModelReset();
  // Then all 100 entries, the signals and the loop values are 0
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), 0.0) << i;
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0) << i;
  EXPECT_EQ(RunParams.LoopInput.Value(), 0.0);
  EXPECT_EQ(RunParams.LoopOutput.Value(), 0.0);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 0.5);
  EXPECT_EQ(RunSamples(30), first);
}

}  // namespace

namespace {

TEST(DeadTimeLoopInit, SetsTheParametersAndLeavesTheLineAlone) {
  // Given changed parameters and a line whose entries all hold values
  RunParams.SampleTime = 0.1;
  ModelInit();
  ModelKey(59);  // F1
  ModelKey(61);  // F3
  ModelKey(64);  // F6
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = static_cast<double>(i);
  // When the model is initialised
  ModelInit();
  // Then the parameters have their defaults and the line keeps its entries
  EXPECT_EQ(ForwardGain.Value(), 1.0);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 1.0);
  EXPECT_EQ(FeedbackGain.Value(), 0.8);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), i) << i;
}

}  // namespace

namespace {

// --help lists every parameter with the value ModelInit gives it.
TEST(ModelHelp, ListsTheDefaultsOfModelInit) {
  ModelInit();
  const std::map<std::string, double> listed = model_testing::HelpDefaults("deadtime_loop");
  using model_testing::ExpectListed;
  ExpectListed(listed, "ForwardGain", ForwardGain);
  ExpectListed(listed, "Tt", DeadTimeLine.Tt);
  ExpectListed(listed, "FeedbackGain", FeedbackGain);
  EXPECT_EQ(listed.size(), 3u);
}

// The README's table, the manual page and the web page's legend say what the model's table says.
TEST(ModelDocuments, AgreeWithTheModelsTable) {
  model_testing::ExpectDocumentsAgree(kDeadtimeLoopTable);
}

}  // namespace
