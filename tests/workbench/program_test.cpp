// The main program flow of a simulator: start-up, dialog, the runs and the command loop, the
// model driven through its four operations, and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/run_log.h"
#include "tests/support/case_name.h"
#include "tests/workbench/graphics_fixture.h"

namespace {

using testing_support::Picture;
using testing_support::StepHost;

class ProgramTest : public ::testing::Test {
 protected:
  StepHost host;
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>(host);
  platform::Runtime runtime{*machine};

  ProgramTest() { platform::Attach(&runtime); }
  ~ProgramTest() override { platform::Attach(nullptr); }
  void SetUp() override {
    fake_model::Reset();
    RunParams = RunParamsRecord{};
  }

  // The dialog answers: T = 0.5 s, 10 s, factor 1, a step, clearing unless `overlay`.
  void Answer(bool overlay = false) { host.Type(overlay ? "0.5\r10\r1\rSj" : "0.5\r10\r1\rSN"); }
};

TEST_F(ProgramTest, StartUpLearnsTheScreenAndReturnsToTheTextScreen) {
  // Given a fresh machine, when the program starts up
  StartUp();
  // Then the geometry is set, the text screen is back and later console text is bright white
  EXPECT_EQ(RunParams.GraphMode, 4);
  EXPECT_EQ(RunParams.PlotWidth, 600);
  EXPECT_EQ(RunParams.UnitHeight, 60);
  EXPECT_EQ(RunParams.MaxX, 639);
  EXPECT_EQ(RunParams.MaxY, 199);
  EXPECT_EQ(machine->Mode(), pc::VideoMode::kText);
  EXPECT_EQ(crt::TextAttr(), 15);
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 1);
}

TEST_F(ProgramTest, TheFirstRunIsDrawnBeforeAnyKeyAndEndsWithE) {
  // Given the dialog answers and then e
  Answer();
  host.Type("e");
  // When the program runs
  const int exitCode = SimulatorProgram();
  // Then it initialised the model once, ran once and ended on the text screen with code 0
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(fake_model::record.calls, (std::vector<char>{'I', 'R', 'S'}));
  EXPECT_EQ(machine->Mode(), pc::VideoMode::kText);
  // And when the command loop waited, the first curve and the status line were on the screen
  ASSERT_EQ(host.modesAtWaits.back(), pc::VideoMode::kCga640);
  const Picture& waiting = host.screensAtWaits.back();
  for (int x = 40; x <= 69; ++x) EXPECT_TRUE(waiting.Lit(x, 60)) << x;  // output = step
  Picture status;
  status.Text(560, 199, "Eingabe:");
  EXPECT_EQ(waiting.Difference(status, 560, 191, 639, 199), "");
}

TEST_F(ProgramTest, EveryAcceptedKeyStartsANewRunWithResetStates) {
  // Given F2, an ignored key, Left, F7 and then Ctrl-C
  Answer();
  host.Extended(60);
  host.Type("x");
  host.Extended(75);
  host.Extended(66);
  host.Type("\x03");
  // When the program runs
  EXPECT_EQ(SimulatorProgram(), 0);
  // Then the model was initialised once and reset before each of the four runs
  EXPECT_EQ(fake_model::record.calls,
            (std::vector<char>{'I', 'R', 'S', 'K', 'R', 'S', 'K', 'R', 'S', 'K', 'R', 'S'}));
  EXPECT_EQ(fake_model::record.keys, (std::vector<std::uint8_t>{60, 75, 66}));
  // And the run after Left covered the doubled time range: 40 samples
  EXPECT_EQ(std::count(fake_model::record.samples.begin(), fake_model::record.samples.end(), 39),
            2);  // the runs after Left and after F7
}

// A run log that keeps what the workbench tells it.
struct RecordingRunLog : pc::RunLog {
  std::vector<pc::RunSettings> runs;
  std::vector<std::vector<double>> samples;  // per run: k, t, u, y of each sample in turn
  bool wantsSamples = true;
  void BeginRun(const pc::RunSettings& run) override {
    runs.push_back(run);
    samples.emplace_back();
  }
  bool WantsSamples() const override { return wantsSamples; }
  void Sample(std::int64_t k, double t, double u, double y) override {
    samples.back().insert(samples.back().end(), {static_cast<double>(k), t, u, y});
  }
};

TEST_F(ProgramTest, EveryRunIsReportedWithItsSettingsParametersAndSamples) {
  // Given a host that keeps a run log, a model with one parameter and the ramp excitation
  RecordingRunLog log;
  platform::AttachRunLog(&log);
  fake_model::parameters = {{"Gain", 0.5, ""}};
  fake_model::output = [](SampleIndex, Real u) { return u * Real(3.0); };
  host.Type("0.5\r2\r4\rrN");
  host.Extended(77);  // Right: 1 s
  host.Type("e");
  // When the program runs two runs
  EXPECT_EQ(SimulatorProgram(), 0);
  platform::AttachRunLog(nullptr);
  // Then each was reported before it was drawn, with what it was drawn with
  ASSERT_EQ(log.runs.size(), 2u);
  EXPECT_EQ(log.runs[0].sampleTime, 0.5);
  EXPECT_EQ(log.runs[0].timeRange, 2);
  EXPECT_EQ(log.runs[1].timeRange, 1);
  EXPECT_EQ(log.runs[1].ampFactor, 4);
  EXPECT_EQ(log.runs[1].excitation, "ramp");
  ASSERT_EQ(log.runs[1].parameters.size(), 1u);
  EXPECT_EQ(log.runs[1].parameters[0].name, "Gain");
  EXPECT_EQ(log.runs[1].parameters[0].value, 0.5);
  // And every sample with its time, input and output
  EXPECT_EQ(log.samples[0],
            (std::vector<double>{0, 0, 0, 0, 1, 0.5, 0.5, 1.5, 2, 1, 1, 3, 3, 1.5, 1.5, 4.5}));
  EXPECT_EQ(log.samples[1], (std::vector<double>{0, 0, 0, 0, 1, 0.5, 0.5, 1.5}));
}

TEST_F(ProgramTest, ARunLogThatWantsNoSamplesGetsOnlyTheRuns) {
  RecordingRunLog log;
  log.wantsSamples = false;
  platform::AttachRunLog(&log);
  Answer();
  host.Type("e");
  EXPECT_EQ(SimulatorProgram(), 0);
  platform::AttachRunLog(nullptr);
  EXPECT_EQ(log.runs.size(), 1u);
  EXPECT_EQ(log.samples, (std::vector<std::vector<double>>{{}}));
}

struct OverlayCase {
  bool overlay;
  bool firstCurveStays;
};

class ProgramOverlayTest : public ProgramTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(ProgramOverlayTest, ANewRunClearsOrOverlaysTheOldCurve) {
  // Given a first run with the output = step (row 60), then Up (row 0 for the same output)
  Answer(GetParam().overlay);
  host.Extended(72);
  host.Type("e");
  SimulatorProgram();
  // When the second run has been drawn (the last wait before e was read)
  ASSERT_EQ(host.modesAtWaits.back(), pc::VideoMode::kCga640);
  const Picture& second = host.screensAtWaits.back();
  // Then the new curve is on the top row and the old one stays only with overlay
  EXPECT_TRUE(second.Lit(300, 0));
  EXPECT_EQ(second.Lit(300, 60), GetParam().firstCurveStays);
  // And the frame and status line are there either way
  EXPECT_TRUE(second.Lit(300, 120));
  EXPECT_TRUE(second.Lit(39, 170));
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramOverlayTest,
                         ::testing::Values(OverlayCase{false, false}, OverlayCase{true, true}),
                         [](const ::testing::TestParamInfo<OverlayCase>& param) {
                           return std::string(param.param.overlay ? "Overlays" : "Clears");
                         });

TEST_F(ProgramTest, AmplitudeFactorZeroEndsAtTheFirstFrame) {
  // Given the amplitude factor 0
  host.Type("0.5\r10\r0\rSN");
  // When the program runs, then it ends with runtime error 200 in graphics, before any run
  const sys::Termination end = testing_support::ExpectTermination([] { SimulatorProgram(); });
  EXPECT_EQ(end.exitCode, 200);
  EXPECT_EQ(machine->Mode(), pc::VideoMode::kCga640);
  EXPECT_EQ(fake_model::record.calls, (std::vector<char>{'I'}));
}

}  // namespace
