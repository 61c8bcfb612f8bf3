// The gain loop model: y(k) = ForwardGain * (u(k) - FeedbackGain * y(k - 1)), its function
// keys, its reset and its failures.
#include "models/gain_loop/gain_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "tests/models/help_defaults.h"
#include "tests/models/model_docs.h"
#include "tests/support/test_host.h"

namespace {

class GainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams = RunParamsRecord{};
    ModelInit();
  }

  // Resets the loop and steps it over samples 0 .. count - 1.
  std::vector<double> Run(ExcitationKind kind, double sampleTime, int count) {
    RunParams.Excitation = kind;
    RunParams.SampleTime = sampleTime;
    ModelReset();
    std::vector<double> y;
    for (std::int32_t k = 0; k < count; ++k) y.push_back(ModelStep(k).Value());
    return y;
  }
};

struct ResponseCase {
  std::string name;
  std::vector<std::uint8_t> keys;  // function keys pressed after ModelInit
  ExcitationKind kind;
  std::vector<double> expected;  // y(0), y(1), ...
};

class GainLoopResponseTest : public GainLoopTest,
                             public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(GainLoopResponseTest, FollowsTheLoopEquation) {
  // Given the gains after the keys
  for (std::uint8_t key : GetParam().keys) ModelKey(key);
  // When the loop runs with sampling time 0.1
  const std::vector<double> y =
      Run(GetParam().kind, 0.1, static_cast<int>(GetParam().expected.size()));
  // Then the outputs are the expected sequence
  for (std::size_t k = 0; k < y.size(); ++k) {
    EXPECT_NEAR(y[k], GetParam().expected[k], 1e-12) << "k = " << k;
  }
}

constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62;

INSTANTIATE_TEST_SUITE_P(
    Sequences, GainLoopResponseTest,
    ::testing::Values(
        ResponseCase{"StepAlternates", {}, ExcitationKind::Step, {1, 0, 1, 0, 1, 0}},
        ResponseCase{"ImpulseAlternatesFromSampleOne",
                     {},
                     ExcitationKind::Impulse,
                     {0, 10, -10, 10, -10, 10}},
        ResponseCase{"RampInPairs", {}, ExcitationKind::Ramp, {0, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3}},
        ResponseCase{
            "F3HalvesTheFeedback", {F3}, ExcitationKind::Step, {1, 0.5, 0.75, 0.625, 0.6875}},
        ResponseCase{
            "F1HalvesTheForwardGain", {F1}, ExcitationKind::Step, {0.5, 0.25, 0.375, 0.3125}},
        ResponseCase{
            "F2DoublesTheForwardGain", {F2}, ExcitationKind::Step, {2, -2, 6, -10, 22, -42}},
        ResponseCase{"F4DoublesTheFeedback", {F4}, ExcitationKind::Step, {1, -1, 3, -5, 11}},
        ResponseCase{"F3ThenF4Restores", {F3, F4}, ExcitationKind::Step, {1, 0, 1, 0}},
        ResponseCase{"F1ThenF2Restores", {F1, F2}, ExcitationKind::Step, {1, 0, 1, 0}},
        ResponseCase{"OtherKeysChangeNothing",
                     {63, 64, 65, 66, 67, 68, 72, 75, 77, 80, 0, 58},
                     ExcitationKind::Step,
                     {1, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<ResponseCase>& p) { return p.param.name; });

TEST_F(GainLoopTest, ConvergesTowardsTheStaticGain) {
  // Given F3 (feedback 0.5), when a step runs long enough
  ModelKey(F3);
  const std::vector<double> y = Run(ExcitationKind::Step, 0.1, 60);
  // Then the output settles at ForwardGain / (1 + ForwardGain * FeedbackGain) = 2/3
  EXPECT_NEAR(y.back(), 2.0 / 3.0, 1e-12);
}

TEST_F(GainLoopTest, StepsRecordTheSignals) {
  // Given F1 (forward gain 0.5) and a step
  ModelKey(F1);
  RunParams.Excitation = ExcitationKind::Step;
  RunParams.SampleTime = 0.1;
  ModelReset();
  // When two samples are computed
  ModelStep(0);
  const Real y1 = ModelStep(1);
  // Then the run state and the signals hold sample 1: y(0) = 0.5 was fed back, so the error
  // is 1 - 0.5, the output 0.5 times that, and the fed-back signal the output
  EXPECT_DOUBLE_EQ(RunParams.LoopInput.Value(), 1.0);
  EXPECT_DOUBLE_EQ(RunParams.LoopOutput.Value(), 0.25);
  EXPECT_DOUBLE_EQ(y1.Value(), 0.25);
  EXPECT_DOUBLE_EQ(Signals[1].Value(), 0.5);
  EXPECT_DOUBLE_EQ(Signals[2].Value(), 0.25);
}

TEST_F(GainLoopTest, ResetClearsTheStatesButNotTheGains) {
  // Given changed gains and states left by a run, and junk in every signal
  ModelKey(F2);
  ModelKey(F3);
  Run(ExcitationKind::Step, 0.1, 5);
  for (int i = 1; i <= 20; ++i) Signals[i] = Real(i);
  // When the loop is reset
  ModelReset();
  // Then input, output and all 20 signals are 0, the gains stay
  EXPECT_EQ(RunParams.LoopInput.Value(), 0.0);
  EXPECT_EQ(RunParams.LoopOutput.Value(), 0.0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0) << i;
  EXPECT_EQ(ForwardGain.Value(), 2.0);
  EXPECT_EQ(FeedbackGain.Value(), 0.5);
  // And a new run starts from y(-1) = 0
  EXPECT_EQ(Run(ExcitationKind::Step, 0.1, 2), (std::vector<double>{2, 2 * (1 - 0.5 * 2)}));
}

TEST_F(GainLoopTest, InitRestoresTheDefaults) {
  // Given changed gains, when the model is initialised, then both gains are 1
  ModelKey(F1);
  ModelKey(F4);
  ModelInit();
  EXPECT_EQ(ForwardGain.Value(), 1.0);
  EXPECT_EQ(FeedbackGain.Value(), 1.0);
}

TEST_F(GainLoopTest, HalvingWithoutEndReachesZeroWhereDoublingKeepsIt) {
  // Given F1 pressed until the forward gain has run out of range
  for (int i = 0; i < 1100; ++i) ModelKey(F1);
  EXPECT_EQ(ForwardGain.Value(), 0.0);
  // When F2 is pressed, then it stays 0 and the output is 0
  ModelKey(F2);
  EXPECT_EQ(ForwardGain.Value(), 0.0);
  EXPECT_EQ(Run(ExcitationKind::Step, 0.1, 3), (std::vector<double>{0, 0, 0}));
}

TEST_F(GainLoopTest, DoublingPastTheRangeOfRealsIsRuntimeError205) {
  // Given the forward gain at 2^1023
  for (int i = 0; i < 1023; ++i) ModelKey(F2);
  // When F2 is pressed once more, then the program ends with runtime error 205
  const sys::Termination end = testing_support::ExpectTermination([] { ModelKey(F2); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, 205);
}

TEST_F(GainLoopTest, AGrowingResponseEndsWithRuntimeError205) {
  // Given F2 (the response grows by a factor of about 2 per sample)
  ModelKey(F2);
  RunParams.Excitation = ExcitationKind::Step;
  RunParams.SampleTime = 0.1;
  ModelReset();
  // When the loop runs on, then its output leaves the range of reals
  std::int32_t k = 0;
  const sys::Termination end = testing_support::ExpectTermination([&k] {
    for (; k < 5000; ++k) ModelStep(k);
  });
  EXPECT_EQ(end.exitCode, 205);
  EXPECT_GT(k, 1000);  // 2^1024 is passed near sample 1024
  EXPECT_LT(k, 1100);
}

}  // namespace

namespace {

// --help lists every parameter with the value ModelInit gives it.
TEST(ModelHelp, ListsTheDefaultsOfModelInit) {
  ModelInit();
  const std::map<std::string, double> listed = model_testing::HelpDefaults("gain_loop");
  using model_testing::ExpectListed;
  ExpectListed(listed, "ForwardGain", ForwardGain);
  ExpectListed(listed, "FeedbackGain", FeedbackGain);
  EXPECT_EQ(listed.size(), 2u);
}

// The README's table, the manual page and the web page's legend say what the model's table says.
TEST(ModelDocuments, AgreeWithTheModelsTable) {
  model_testing::ExpectDocumentsAgree(kGainLoopTable);
}

}  // namespace
