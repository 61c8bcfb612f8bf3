// The two-integrator loop: its worked responses, its function keys and its reset.
#include "models/integrator_loop/integrator_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "blocks/integrator.h"
#include "platform/system.h"
#include "tests/models/help_defaults.h"
#include "tests/models/model_docs.h"
#include "tests/models/model_run.h"
#include "tests/support/test_host.h"

namespace {

using namespace model_testing;
using testing_support::ExpectTermination;

class IntegratorLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams.SampleTime = 0.1;
    RunParams.Excitation = ExcitationKind::Step;
    ModelInit();
  }
};

TEST_F(IntegratorLoopTest, StepResponseRisesOvershootsSlightlyAndSettlesAtInputGain) {
  // Given the defaults and T = 0.1 s, When a step is applied for 40 s
  const std::vector<double> y = RunSamples(400);
  // Then the first samples follow the loop equations
  EXPECT_DOUBLE_EQ(y[0], 0.01);
  EXPECT_NEAR(y[1], 0.028486, 5e-7);
  EXPECT_NEAR(y[2], 0.054072, 5e-7);
  // and the curve peaks at about 1.034 and settles at 1.0
  EXPECT_NEAR(*std::max_element(y.begin(), y.end()), 1.034, 5e-4);
  EXPECT_NEAR(y.back(), 1.0, 1e-6);
}

TEST_F(IntegratorLoopTest, ImpulseAtSampleOneIsIntegratedTwice) {
  RunParams.Excitation = ExcitationKind::Impulse;
  const std::vector<double> y = RunSamples(3);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_DOUBLE_EQ(y[1], 0.1);
  EXPECT_NEAR(y[2], 0.184858, 5e-7);
}

TEST_F(IntegratorLoopTest, SignalsHoldTheLoopsIntermediateValues) {
  RunParams.Excitation = ExcitationKind::Ramp;
  ModelReset();
  double previousSum = 0.0;
  for (std::int32_t k = 0; k < 30; ++k) {
    const Real y = ModelStep(k);
    EXPECT_EQ(RunParams.LoopInput.Value(), Excite(k).Value());
    EXPECT_EQ(RunParams.LoopOutput.Value(), y.Value());
    EXPECT_EQ(Signals[1].Value(), (InputGain * RunParams.LoopInput).Value());
    // the error is formed with the feedback sum of the sample before
    EXPECT_EQ(Signals[2].Value(), Signals[1].Value() - previousSum) << "k = " << k;
    EXPECT_EQ(Signals[3].Value(), Integrators[1].Y.Value());
    EXPECT_EQ(Signals[4].Value(), (InnerGain * Signals[3]).Value());
    EXPECT_EQ(Signals[5].Value(), (Signals[4] + y).Value());
    EXPECT_EQ(y.Value(), Integrators[2].Y.Value());
    for (int i = 6; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0);
    previousSum = Signals[5].Value();
  }
}

struct KeyCase {
  std::uint8_t key;
  double ti, innerGain, inputGain;
};

TEST_F(IntegratorLoopTest, FunctionKeysHalveOrDoubleOneParameterEach) {
  const double root2 = std::sqrt(2.0);
  const KeyCase cases[] = {
      {kF1, 0.5, root2, 1.0},     {kF2, 2.0, root2, 1.0},    {kF3, 1.0, root2 / 2, 1.0},
      {kF4, 1.0, root2 * 2, 1.0}, {kF5, 1.0, root2, 0.5},    {kF6, 1.0, root2, 2.0},
      {kF7, 1.0, root2, 1.0},     {kF8, 1.0, root2, 1.0},    {kF9, 1.0, root2, 1.0},
      {kF10, 1.0, root2, 1.0},    {kUp, 1.0, root2, 1.0},    {kDown, 1.0, root2, 1.0},
      {kLeft, 1.0, root2, 1.0},   {kRight, 1.0, root2, 1.0}, {0, 1.0, root2, 1.0},
      {58, 1.0, root2, 1.0},      {69, 1.0, root2, 1.0},     {255, 1.0, root2, 1.0},
  };
  for (const KeyCase& c : cases) {
    // Given the defaults, When the key is pressed once
    ModelInit();
    ModelKey(c.key);
    // Then just its parameter has changed, both integrators sharing Ti and the limits
    for (std::uint8_t n = 1; n <= 2; ++n) {
      EXPECT_EQ(Integrators[n].Ti.Value(), c.ti) << "key " << int(c.key);
      EXPECT_EQ(Integrators[n].YMax.Value(), 10.0);
      EXPECT_EQ(Integrators[n].YMin.Value(), -10.0);
    }
    EXPECT_EQ(InnerGain.Value(), c.innerGain) << "key " << int(c.key);
    EXPECT_EQ(InputGain.Value(), c.inputGain) << "key " << int(c.key);
  }
}

TEST_F(IntegratorLoopTest, HalvedTiRunsTheResponseTwiceAsFast) {
  // Given the defaults' step response at T = 0.1 s
  const std::vector<double> normal = RunSamples(100);
  // When F1 halves Ti and the loop is sampled at T = 0.05 s
  ModelKey(kF1);
  RunParams.SampleTime = 0.05;
  const std::vector<double> fast = RunSamples(100);
  // Then each value comes at half the time: sample k now lies at 0.05 k s instead of 0.1 k s
  EXPECT_EQ(fast, normal);
}

TEST_F(IntegratorLoopTest, LargeInputGainDrivesBothIntegratorsIntoTheirLimits) {
  // Given InputGain doubled five times
  Press(kF6, 5);
  ASSERT_EQ(InputGain.Value(), 32.0);
  // When a step is applied
  const std::vector<double> y = RunSamples(300);
  // Then the output climbs to 10 and stays there
  const auto first = std::find(y.begin(), y.end(), 10.0);
  ASSERT_NE(first, y.end());
  EXPECT_TRUE(std::all_of(first, y.end(), [](double v) { return v == 10.0; }));
  EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v <= 10.0; }));
  EXPECT_EQ(Integrators[1].Y.Value(), 10.0);
  EXPECT_EQ(Integrators[2].Y.Value(), 10.0);
}

TEST_F(IntegratorLoopTest, ResetClearsStatesAndSignalsButKeepsParameters) {
  // Given a changed parameter and a run that left states behind
  ModelKey(kF1);
  const std::vector<double> first = RunSamples(50);
  for (int i = 1; i <= 20; ++i) Signals[i] = 3.0;
  // When the model is reset
  ModelReset();
  // Then every state is at its start value
  EXPECT_EQ(RunParams.LoopInput.Value(), 0.0);
  EXPECT_EQ(RunParams.LoopOutput.Value(), 0.0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Signals[i].Value(), 0.0) << i;
  EXPECT_EQ(Integrators[1].Y.Value(), 0.0);
  EXPECT_EQ(Integrators[2].Y.Value(), 0.0);
  // and the parameter survives: the next run repeats the first one exactly
  EXPECT_EQ(Integrators[2].Ti.Value(), 0.5);
  EXPECT_EQ(RunSamples(50), first);
}

TEST_F(IntegratorLoopTest, TiHalvedToZeroEndsTheNextRunWithDivisionByZero) {
  // Given F1 pressed until Ti has fallen below the real range and become 0
  int presses = 0;
  while (Integrators[1].Ti > Real(0.0)) {
    ModelKey(kF1);
    ++presses;
  }
  EXPECT_EQ(presses, 1023);
  EXPECT_EQ(Integrators[2].Ti.Value(), 0.0);
  // When the next run computes its first sample, Then it ends with runtime error 200
  const sys::Termination t = ExpectTermination([] { RunSamples(1); });
  EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(t.exitCode, sys::kDivisionByZero);
}

TEST_F(IntegratorLoopTest, DoublingWithoutEndOverflows) {
  const sys::Termination t = ExpectTermination([] { Press(kF6, 1100); });
  EXPECT_EQ(t.exitCode, sys::kFloatingPointOverflow);
}

}  // namespace

namespace {

TEST(IntegratorLoopInit, SetsTheFirstIntegratorAndCopiesAllOfItIntoTheSecond) {
  // Given changed parameters and integrator states that hold values
  RunParams.SampleTime = 0.1;
  ModelInit();
  for (std::uint8_t key = 59; key <= 64; key = static_cast<std::uint8_t>(key + 2)) ModelKey(key);
  Integrators[1].Y = 3.0;
  Integrators[2].Y = 4.0;
  // When the model is initialised
  ModelInit();
  // Then the gains and the first integrator's parameters have their defaults, its state stays
  EXPECT_EQ(InputGain.Value(), 1.0);
  EXPECT_EQ(InnerGain.Value(), std::sqrt(2.0));
  EXPECT_EQ(Integrators[1].Ti.Value(), 1.0);
  EXPECT_EQ(Integrators[1].YMax.Value(), 10.0);
  EXPECT_EQ(Integrators[1].YMin.Value(), -10.0);
  EXPECT_EQ(Integrators[1].Y.Value(), 3.0);
  // And the second integrator is a copy of the first, its state included
  EXPECT_EQ(Integrators[2].Ti.Value(), 1.0);
  EXPECT_EQ(Integrators[2].YMax.Value(), 10.0);
  EXPECT_EQ(Integrators[2].YMin.Value(), -10.0);
  EXPECT_EQ(Integrators[2].Y.Value(), 3.0);
}

}  // namespace

namespace {

// --help lists every parameter with the value ModelInit gives it.
TEST(ModelHelp, ListsTheDefaultsOfModelInit) {
  ModelInit();
  const std::map<std::string, double> listed = model_testing::HelpDefaults("integrator_loop");
  using model_testing::ExpectListed;
  ExpectListed(listed, "Ti", Integrators[1].Ti);
  ExpectListed(listed, "YMax", Integrators[1].YMax);
  ExpectListed(listed, "YMin", Integrators[1].YMin);
  ExpectListed(listed, "InnerGain", InnerGain);
  ExpectListed(listed, "InputGain", InputGain);
  EXPECT_EQ(listed.size(), 5u);
}

// The README's table, the manual page and the web page's legend say what the model's table says.
TEST(ModelDocuments, AgreeWithTheModelsTable) {
  model_testing::ExpectDocumentsAgree(kIntegratorLoopTable);
}

}  // namespace
