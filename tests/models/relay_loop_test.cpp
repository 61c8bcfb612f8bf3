// The relay loop: its limit cycle, its function keys with their bounds, and its reset.
#include "models/relay_loop/relay_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/models/help_defaults.h"
#include "tests/models/model_docs.h"
#include "tests/models/model_run.h"

namespace {

using namespace model_testing;

class RelayLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    RunParams.Excitation = ExcitationKind::Step;
    ModelInit();
  }

  // One run of `count` samples; the two-point element's state per sample (true: on).
  static std::vector<bool> SwitchStates(int count) {
    ModelReset();
    std::vector<bool> on;
    for (std::int32_t k = 0; k < count; ++k) {
      ModelStep(k);
      on.push_back(Signals[2] == TwoPointBlock.YHigh);
    }
    return on;
  }
};

TEST_F(RelayLoopTest, StepResponseSettlesIntoAnElevenSampleLimitCycle) {
  // Given the defaults and T = 0.1 s (a dead time of one sample), When a step is applied
  const std::vector<double> y = RunSamples(400);
  // Then the plant output rises by the lag's equation
  EXPECT_EQ(y[0], 0.0);
  EXPECT_NEAR(y[1], 0.18182, 5e-6);
  EXPECT_NEAR(y[2], 0.34711, 5e-6);
  // peaks at about 1.299 at sample 11
  const auto peak = std::max_element(y.begin(), y.end());
  EXPECT_EQ(peak - y.begin(), 11);
  EXPECT_NEAR(*peak, 1.299, 5e-4);
  // and swings between about 0.47 and 1.29 about the set value 1
  const auto [low, high] = std::minmax_element(y.begin() + 100, y.end());
  EXPECT_NEAR(*low, 0.47, 0.01);
  EXPECT_NEAR(*high, 1.29, 0.01);
}

TEST_F(RelayLoopTest, ElementSwitchesAtZeroElevenFourteenTwentyTwoThenEightOnThreeOff) {
  const std::vector<bool> on = SwitchStates(400);
  for (int k = 0; k < 400; ++k) {
    bool expected;
    if (k < 11) {
      expected = true;  // on from sample 0
    } else if (k < 14) {
      expected = false;  // off at 11
    } else {
      expected = (k - 14) % 11 < 8;  // on at 14, off at 22, then every 11 samples
    }
    ASSERT_EQ(on[static_cast<std::size_t>(k)], expected) << "k = " << k;
  }
}

TEST_F(RelayLoopTest, SignalsHoldErrorElementOutputAndDelayedOutput) {
  ModelReset();
  double previousY = 0.0, previousElement = 0.0;
  for (std::int32_t k = 0; k < 40; ++k) {
    const Real y = ModelStep(k);
    EXPECT_EQ(RunParams.LoopInput.Value(), 1.0);
    EXPECT_EQ(RunParams.LoopOutput.Value(), y.Value());
    EXPECT_EQ(Signals[1].Value(), 1.0 - previousY) << "k = " << k;
    EXPECT_EQ(Signals[2].Value(), TwoPointBlock.Y.Value());
    EXPECT_EQ(Signals[3].Value(), previousElement) << "k = " << k;  // one sample of dead time
    EXPECT_EQ(y.Value(), Lags[1].Y.Value());
    for (int i = 4; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0);
    previousY = y.Value();
    previousElement = Signals[2].Value();
  }
}

TEST_F(RelayLoopTest, DeadTimeBelowHalfASampleDrivesThePlantInTheSameSample) {
  // Given T = 0.25 s: the dead time of 0.1 s rounds to 0 samples
  RunParams.SampleTime = 0.25;
  ModelReset();
  for (std::int32_t k = 0; k < 40; ++k) {
    ModelStep(k);
    EXPECT_EQ(Signals[3].Value(), Signals[2].Value()) << "k = " << k;
  }
  // and the first output already answers the element's switching on at sample 0
  EXPECT_DOUBLE_EQ(RunSamples(1)[0], 2.0 * 0.25 / 1.25);
}

struct Parameters {
  double xOn, xOff, yHigh, yLow, tt, t1, k;
};

struct KeyCase {
  std::uint8_t key;
  Parameters after;
};

TEST_F(RelayLoopTest, FunctionKeysStepHalveOrDoubleOneParameterEach) {
  const Parameters d = {0.2, -0.2, 1.0, -1.0, 0.1, 1.0, 2.0};
  const KeyCase cases[] = {
      {kF1, {0.0, 0.0, 1.0, -1.0, 0.1, 1.0, 2.0}},
      {kF2, {0.4, -0.4, 1.0, -1.0, 0.1, 1.0, 2.0}},
      {kF3, {0.2, -0.2, 0.8, -0.8, 0.1, 1.0, 2.0}},
      {kF4, {0.2, -0.2, 1.2, -1.2, 0.1, 1.0, 2.0}},
      {kF5, {0.2, -0.2, 1.0, -1.0, 0.05, 1.0, 2.0}},
      {kF6, {0.2, -0.2, 1.0, -1.0, 0.2, 1.0, 2.0}},
      {kF7, {0.2, -0.2, 1.0, -1.0, 0.1, 0.5, 2.0}},
      {kF8, {0.2, -0.2, 1.0, -1.0, 0.1, 2.0, 2.0}},
      {kF9, {0.2, -0.2, 1.0, -1.0, 0.1, 1.0, 1.0}},
      {kF10, {0.2, -0.2, 1.0, -1.0, 0.1, 1.0, 4.0}},
      {kUp, d},
      {kDown, d},
      {kLeft, d},
      {kRight, d},
      {0, d},
      {58, d},
      {69, d},
  };
  for (const KeyCase& c : cases) {
    ModelInit();
    ModelKey(c.key);
    const Parameters& p = c.after;
    EXPECT_DOUBLE_EQ(TwoPointBlock.XOn.Value(), p.xOn) << "key " << int(c.key);
    EXPECT_DOUBLE_EQ(TwoPointBlock.XOff.Value(), p.xOff) << "key " << int(c.key);
    EXPECT_DOUBLE_EQ(TwoPointBlock.YHigh.Value(), p.yHigh) << "key " << int(c.key);
    EXPECT_DOUBLE_EQ(TwoPointBlock.YLow.Value(), p.yLow) << "key " << int(c.key);
    EXPECT_EQ(DeadTimeLine.Tt.Value(), p.tt) << "key " << int(c.key);
    EXPECT_EQ(Lags[1].T1.Value(), p.t1) << "key " << int(c.key);
    EXPECT_EQ(Lags[1].K.Value(), p.k) << "key " << int(c.key);
  }
}

TEST_F(RelayLoopTest, SteppingDownStopsAtZero) {
  struct Case {
    double start, after;  // XOn (F1) or YHigh (F3) before and after one press
  };
  const Case cases[] = {{0.2, 0.0}, {0.1, 0.0}, {0.19999999999999998, 0.0},
                        {0.0, 0.0}, {0.5, 0.3}, {1.0, 0.8}};
  for (const Case& c : cases) {
    TwoPointBlock.XOn = c.start;
    ModelKey(kF1);
    EXPECT_DOUBLE_EQ(TwoPointBlock.XOn.Value(), c.after) << c.start;
    EXPECT_EQ(TwoPointBlock.XOff.Value(), -TwoPointBlock.XOn.Value());
    TwoPointBlock.YHigh = c.start;
    ModelKey(kF3);
    EXPECT_DOUBLE_EQ(TwoPointBlock.YHigh.Value(), c.after) << c.start;
    EXPECT_EQ(TwoPointBlock.YLow.Value(), -TwoPointBlock.YHigh.Value());
  }
  // From the defaults, F1 pressed again and again keeps both thresholds at 0
  ModelInit();
  Press(kF1, 4);
  EXPECT_EQ(TwoPointBlock.XOn.Value(), 0.0);
  EXPECT_EQ(TwoPointBlock.XOff.Value(), 0.0);
}

TEST_F(RelayLoopTest, OutputLevelsSteppedToZeroGiveAZeroResponse) {
  // Given YHigh stepped down by F3 until both levels are 0
  Press(kF3, 6);
  ASSERT_EQ(TwoPointBlock.YHigh.Value(), 0.0);
  ASSERT_EQ(TwoPointBlock.YLow.Value(), 0.0);
  // Then the response is 0 at every sample
  const std::vector<double> y = RunSamples(100);
  EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; }));
}

TEST_F(RelayLoopTest, DoublingTheDeadTimeIsRefusedPastFiftySamples) {
  struct Case {
    double t, ttBefore, ttAfter;
  };
  const Case cases[] = {
      {0.0015, 0.1, 0.1},   // 50 T = 0.075 s < 0.1 s: refused
      {0.0015, 0.05, 0.1},  // after one F5: doubled again
      {0.002, 0.1, 0.2},    // 50 T = Tt exactly: allowed
      {0.00199, 0.1, 0.1},  // just past
      {0.1, 0.1, 0.2},      //
  };
  for (const Case& c : cases) {
    RunParams.SampleTime = c.t;
    DeadTimeLine.Tt = c.ttBefore;
    ModelKey(kF6);
    EXPECT_EQ(DeadTimeLine.Tt.Value(), c.ttAfter) << c.t << " " << c.ttBefore;
  }
  // The equality case is equality in reals, not just on paper
  EXPECT_EQ((Real(50.0) * Real(0.002)).Value(), 0.1);
  // and a doubled dead time never spans more than the line's 100 samples
  RunParams.SampleTime = 0.0015;
  ModelInit();
  Press(kF5);
  Press(kF6, 5);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 0.1);
}

TEST_F(RelayLoopTest, HalvingTheDeadTimeBelowHalfASampleRemovesIt) {
  // 0.1 s -> 0.05 s (0.5 samples, still rounded up to 1) -> 0.025 s (none)
  struct Case {
    int presses;
    int delay;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}};
  for (const Case& c : cases) {
    ModelInit();
    Press(kF5, c.presses);
    ModelReset();
    std::vector<double> element;
    for (std::int32_t k = 0; k < 30; ++k) {
      ModelStep(k);
      element.push_back(Signals[2].Value());
      const double expected = k >= c.delay ? element[static_cast<std::size_t>(k - c.delay)] : 0.0;
      EXPECT_EQ(Signals[3].Value(), expected) << c.presses << " presses, k = " << k;
    }
  }
}

TEST_F(RelayLoopTest, ResetSwitchesOffAndClearsEveryState) {
  // Given a run that left states behind and a changed parameter
  ModelKey(kF8);
  const std::vector<double> first = RunSamples(37);
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = 5.0;
  for (int i = 1; i <= 20; ++i) Signals[i] = 5.0;
  // When the model is reset
  ModelReset();
  // Then the element is off, the line, the lag, the signals and the loop values are 0
  EXPECT_EQ(TwoPointBlock.Y.Value(), TwoPointBlock.YLow.Value());
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), 0.0) << i;
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0) << i;
  EXPECT_EQ(Lags[1].Y.Value(), 0.0);
  EXPECT_EQ(RunParams.LoopInput.Value(), 0.0);
  EXPECT_EQ(RunParams.LoopOutput.Value(), 0.0);
  // and the parameters are kept: the next run repeats the first
  EXPECT_EQ(Lags[1].T1.Value(), 2.0);
  EXPECT_EQ(RunSamples(37), first);
}

}  // namespace

namespace {

TEST(RelayLoopInit, SetsTheParametersAndLeavesTheBlockStatesAlone) {
  // Given changed parameters and block states that hold values
  RunParams.SampleTime = 0.1;
  ModelInit();
  for (std::uint8_t key = 59; key <= 68; ++key) ModelKey(key);
  TwoPointBlock.Y = 3.0;
  Lags[1].Y = 4.0;
  for (int i = 1; i <= 100; ++i) DeadTimeLine.Buf[i] = static_cast<double>(i);
  // When the model is initialised
  ModelInit();
  // Then the parameters have their defaults
  EXPECT_EQ(TwoPointBlock.XOn.Value(), 0.2);
  EXPECT_EQ(TwoPointBlock.XOff.Value(), -0.2);
  EXPECT_EQ(TwoPointBlock.YHigh.Value(), 1.0);
  EXPECT_EQ(TwoPointBlock.YLow.Value(), -1.0);
  EXPECT_EQ(DeadTimeLine.Tt.Value(), 0.1);
  EXPECT_EQ(Lags[1].T1.Value(), 1.0);
  EXPECT_EQ(Lags[1].K.Value(), 2.0);
  // And the states are as they were
  EXPECT_EQ(TwoPointBlock.Y.Value(), 3.0);
  EXPECT_EQ(Lags[1].Y.Value(), 4.0);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(DeadTimeLine.Buf[i].Value(), i) << i;
}

}  // namespace

namespace {

// --help lists every parameter with the value ModelInit gives it.
TEST(ModelHelp, ListsTheDefaultsOfModelInit) {
  ModelInit();
  const std::map<std::string, double> listed = model_testing::HelpDefaults("relay_loop");
  using model_testing::ExpectListed;
  ExpectListed(listed, "XOn", TwoPointBlock.XOn);
  ExpectListed(listed, "YHigh", TwoPointBlock.YHigh);
  ExpectListed(listed, "Tt", DeadTimeLine.Tt);
  ExpectListed(listed, "T1", Lags[1].T1);
  ExpectListed(listed, "K", Lags[1].K);
  EXPECT_EQ(listed.size(), 5u);
}

// The README's table, the manual page and the web page's legend say what the model's table says.
TEST(ModelDocuments, AgreeWithTheModelsTable) {
  model_testing::ExpectDocumentsAgree(kRelayLoopTable);
}

}  // namespace
