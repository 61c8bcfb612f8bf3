// The response plotter: one tread and one riser per sample at the rows the scaling gives,
// pinned to the plot area, clipped at its right end, and the runtime errors of values too
// large to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/run_log.h"
#include "tests/support/case_name.h"
#include "tests/support/test_host.h"
#include "tests/workbench/fake_model.h"
#include "tests/workbench/picture.h"
#include "workbench/workbench.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;
using testing_support::Picture;

// The plotter's curve for `outputs`, drawn the plain way (see Staircase).
Picture ReferenceCurve(const std::vector<double>& outputs, double pixelStep, double ampFactor) {
  return testing_support::Staircase(testing_support::OutputRows(outputs, ampFactor), pixelStep);
}

class PlotResponseTest : public ::testing::Test {
 protected:
  AttachedMachine pc;

  void SetUp() override {
    fake_model::Reset();
    RunParams = RunParamsRecord{};
    RunParams.PlotWidth = 600;
    RunParams.UnitHeight = 60;
    RunParams.AmpFactor = 1;
    RunParams.Excitation = ExcitationKind::Step;
    std::int16_t driver = graph::CGA;
    std::int16_t mode = graph::CGAHi;
    graph::InitGraph(driver, mode, "a:\\");
    RunParams.MaxX = static_cast<std::int16_t>(graph::GetMaxX());
    RunParams.MaxY = static_cast<std::int16_t>(graph::GetMaxY());
    // The plot area, as the frame leaves it for the plotter.
    graph::SetViewPort(0, 0, RunParams.MaxX, 3 * RunParams.UnitHeight, graph::ClipOn);
  }

  void SetSampling(double sampleTime, double timeRange) {
    RunParams.SampleTime = sampleTime;
    RunParams.TimeRange = timeRange;
    UpdateSampling();
  }
  // The model answers with `outputs`, one per sample, and holds the last one after them.
  void Outputs(std::vector<double> outputs) {
    fake_model::output = [values = std::move(outputs)](SampleIndex k, Real) {
      return Real(values[std::min<std::size_t>(static_cast<std::size_t>(k), values.size() - 1)]);
    };
  }

  bool Lit(int x, int y) const { return pc.machine->Cga().Get(x, y) != 0; }
  // Expects the pixels x0..x1 of row y all lit or all dark.
  void ExpectRow(int y, int x0, int x1, bool lit) const {
    for (int x = x0; x <= x1; ++x) EXPECT_EQ(Lit(x, y), lit) << "x = " << x << ", y = " << y;
  }
  void ExpectColumn(int x, int y0, int y1, bool lit) const {
    for (int y = y0; y <= y1; ++y) EXPECT_EQ(Lit(x, y), lit) << "x = " << x << ", y = " << y;
  }
  // The first pixel of the screen that differs from `expected`, or "" when they agree.
  std::string Difference(const Picture& expected) const {
    return Picture::FromCga(pc.machine->Cga()).Difference(expected);
  }
};

TEST_F(PlotResponseTest, AStepThroughTheLoopRisesAtTheAxisAndRunsFlatAtRowSixty) {
  // Given a loop whose output is its input, a step, T = 0.5 and 10 s (20 samples, 30 pixels)
  SetSampling(0.5, 10);
  // When the response is drawn
  PlotResponse();
  // Then the curve rises at x = 39 from the zero line to row 60 and runs flat to the right end
  ExpectColumn(39, 60, 120, true);
  ExpectRow(60, 39, 639, true);
  ExpectRow(60, 0, 38, false);
  ExpectRow(120, 40, 639, false);
  for (int y : {59, 121, 180}) ExpectRow(y, 0, 639, false);
  for (int y : {61, 119}) {
    ExpectRow(y, 0, 38, false);
    ExpectRow(y, 40, 639, false);
  }
  EXPECT_EQ(fake_model::record.samples.size(), 20u);
}

TEST_F(PlotResponseTest, AlternatingOutputsGiveTreadsAndRisersAtEverySample) {
  // Given outputs 1, 0, 1, 0, ... and 30 pixels per sample
  SetSampling(0.5, 10);
  fake_model::output = [](SampleIndex k, Real) { return Real(k % 2 == 0 ? 1.0 : 0.0); };
  PlotResponse();
  // Then sample k has its tread from 39 + 30k to 39 + 30(k + 1) on row 60 or 120, and its
  // riser at 39 + 30k between the two rows
  for (int k = 0; k < 20; ++k) {
    const int x = 39 + 30 * k;
    ExpectColumn(x, 60, 120, true);
    ExpectRow(k % 2 == 0 ? 60 : 120, x, x + 30, true);
    ExpectRow(k % 2 == 0 ? 120 : 60, x + 1, x + 29, false);
    ExpectColumn(x + 15, 61, 119, false);
  }
}

TEST_F(PlotResponseTest, TheAmplitudeFactorScalesTheRows) {
  // Given outputs 0.5, 1, -0.25 and the amplitude factor 2
  RunParams.AmpFactor = 2;
  SetSampling(1, 3);  // 200 pixels per sample
  Outputs({0.5, 1, -0.25});
  PlotResponse();
  // Then they stand at rows 120 - 60 y 2: 60, 0, 150
  ExpectRow(60, 39, 239, true);
  ExpectRow(0, 239, 439, true);
  ExpectRow(150, 439, 639, true);
  ExpectColumn(239, 0, 60, true);
  ExpectColumn(439, 0, 150, true);
}

TEST_F(PlotResponseTest, APartialLastSampleIsDrawnAndClippedAtTheRightEnd) {
  // Given 2.5 samples (T = 1, 2.5 s: 240 pixels per sample)
  SetSampling(1, 2.5);
  Outputs({1, 0.5, 1.5});
  PlotResponse();
  // Then three samples are computed and the third tread runs from 519 to the right end
  EXPECT_EQ(fake_model::record.samples, (std::vector<SampleIndex>{0, 1, 2}));
  ExpectRow(60, 39, 279, true);
  ExpectRow(90, 279, 519, true);
  ExpectRow(30, 519, 639, true);
  ExpectColumn(519, 30, 90, true);
}

TEST_F(PlotResponseTest, LessThanOneSampleDrawsOneTreadAcrossTheWholeAxis) {
  // Given 0.3 samples (2000 pixels per sample)
  SetSampling(1, 0.3);
  PlotResponse();
  // Then exactly one sample is drawn, its tread across the whole time axis
  EXPECT_EQ(fake_model::record.samples, (std::vector<SampleIndex>{0}));
  ExpectRow(60, 39, 639, true);
  ExpectColumn(39, 60, 120, true);
}

TEST_F(PlotResponseTest, NoSampleCountDrawsNothing) {
  // Given a negative time range, and zero samples
  for (double range : {-10.0, 0.0}) {
    RunParams.SampleTime = 0.5;
    RunParams.TimeRange = range;
    RunParams.SampleCount = range / 0.5;
    RunParams.PixelStep = 30;
    PlotResponse();
    // Then nothing is computed or drawn
    EXPECT_TRUE(fake_model::record.samples.empty());
    EXPECT_EQ(Difference(Picture()), "");
  }
}

TEST_F(PlotResponseTest, TheTopRowHoldsExactlyTwoOverTheFactorAndPinsLargerValues) {
  // Given outputs 2 (row 0 exactly), 2.1 twice (above the area), then 0
  SetSampling(1, 20);  // 30 pixels per sample
  Outputs({2, 2.1, 2.1, 0});
  PlotResponse();
  // Then the first tread runs on row 0, the pinned samples draw nothing at all, and the riser
  // of the fourth sample comes down from row 0
  ExpectRow(0, 39, 69, true);
  ExpectRow(0, 70, 128, false);
  for (int x : {70, 99, 128}) ExpectColumn(x, 0, 180, false);
  ExpectColumn(129, 0, 120, true);
  ExpectRow(120, 129, 159, true);
}

TEST_F(PlotResponseTest, ARiserGoesUpToAPinnedRowFromBelow) {
  // Given outputs 1, then far above the plot area
  SetSampling(1, 20);
  Outputs({1, 1e6});
  PlotResponse();
  // Then the second sample's riser goes from row 60 to row 0, without a tread
  ExpectColumn(69, 0, 60, true);
  ExpectRow(0, 70, 639, false);
}

TEST_F(PlotResponseTest, TheBottomRowHoldsMinusOneOverTheFactorAndPinsSmallerValues) {
  // Given outputs -1 (row 180 exactly), then below the area twice, then far below
  SetSampling(1, 20);
  Outputs({-1, -1.5, -1.5, -1e6});
  PlotResponse();
  // Then the first tread runs on row 180 and each later sample leaves one dot there
  ExpectRow(180, 39, 69, true);
  ExpectColumn(39, 120, 180, true);
  for (int k = 1; k < 20; ++k) {
    const int x = 39 + 30 * k;
    EXPECT_TRUE(Lit(x, 180)) << k;
    ExpectRow(180, x + 1, x + 29, false);
    ExpectColumn(x, 121, 179, false);
  }
  // And nothing is drawn below the plot area
  for (int y = 181; y < Picture::kHeight; ++y) ExpectRow(y, 0, 639, false);
}

struct CurveCase {
  std::string name;
  double sampleTime;
  double timeRange;
  double ampFactor;
  int samples;
  // y(k) of the model
  double (*output)(SampleIndex k);
};

class PlotResponseCurveTest : public PlotResponseTest,
                              public ::testing::WithParamInterface<CurveCase> {};

TEST_P(PlotResponseCurveTest, DrawsEverySampleAsItsTreadAndRiser) {
  // Given a model and a view
  const CurveCase& c = GetParam();
  RunParams.AmpFactor = c.ampFactor;
  SetSampling(c.sampleTime, c.timeRange);
  fake_model::output = [f = c.output](SampleIndex k, Real) { return Real(f(k)); };
  std::vector<double> outputs;
  for (int k = 0; k < c.samples; ++k) outputs.push_back(c.output(k));
  // When the response is drawn, sample by sample and in the model's batches
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "in batches" : "sample by sample");
    fake_model::record.samples.clear();
    fake_model::batched = batched;
    graph::ClearViewPort();
    PlotResponse();
    // Then every sample was computed, in order
    ASSERT_EQ(fake_model::record.samples.size(), static_cast<std::size_t>(c.samples));
    for (int k = 0; k < c.samples; ++k) ASSERT_EQ(fake_model::record.samples[k], k);
    // And the picture is that of all samples' treads and risers
    EXPECT_EQ(Difference(ReferenceCurve(outputs, RunParams.PixelStep.Value(), c.ampFactor)), "");
  }
}

// A deterministic, irregular sequence in about -1.5 .. 2.5.
double Irregular(SampleIndex k) {
  std::uint32_t h = static_cast<std::uint32_t>(k) * 2654435761u;
  h ^= h >> 15;
  return static_cast<double>(h % 4001) / 1000.0 - 1.5;
}

INSTANTIATE_TEST_SUITE_P(
    Views, PlotResponseCurveTest,
    ::testing::Values(
        CurveCase{"Alternating", 0.5, 10, 1, 20, [](SampleIndex k) { return k % 2 ? 0.0 : 1.0; }},
        CurveCase{"IrregularWide", 1, 37, 1, 37, Irregular},
        CurveCase{"IrregularOnePixel", 1, 600, 1, 600, Irregular},
        CurveCase{"IrregularSharedColumns", 1, 10000, 1, 10000, Irregular},
        CurveCase{"IrregularPastTheSixteenBitIndex", 1, 70000, 1, 70000, Irregular},
        CurveCase{"PartialLastSample", 1, 1000.5, 1, 1001, Irregular},
        CurveCase{"AlternatingSharedColumns", 0.5, 1000, 1, 2000,
                  [](SampleIndex k) { return k % 2 ? 0.0 : 1.0; }},
        CurveCase{"AlwaysAbove", 1, 5000, 1, 5000, [](SampleIndex) { return 3.0; }},
        CurveCase{"ExactlyTopAndAbove", 1, 5000, 1, 5000,
                  [](SampleIndex k) { return k % 3 ? 2.0 : 2.5; }},
        CurveCase{"AlwaysBelow", 1, 5000, 1, 5000, [](SampleIndex) { return -3.0; }},
        // Half a pixel per sample: every other column is shared, and the curve jumps between
        // pinned rows at both edges and the exact edge rows.
        CurveCase{"PinnedAtBothEdgesHalfPixel", 1, 1200, 1, 1200,
                  [](SampleIndex k) {
                    constexpr double kEdges[] = {3.0, -3.0, 2.0, 2.5, 2.5, -1.0, -1e6, 1e6, 0.0};
                    return kEdges[(k * 7 + k / 9) % 9];
                  }},
        CurveCase{"PinnedAtBothEdgesTenthPixel", 1, 6000, 1, 6000,
                  [](SampleIndex k) { return (k / 3) % 2 ? -2.0 : (k % 4 ? 3.0 : 2.0); }},
        CurveCase{"SmallFactor", 1, 300, 0.001, 300,
                  [](SampleIndex k) { return 1000.0 * Irregular(k); }},
        CurveCase{"ThreeQuarterPixel", 1, 800, 1, 800, Irregular},
        // Rows and columns exactly halfway between two pixels round away from zero.
        CurveCase{"HalfPixelTies", 1, 240, 1, 240,
                  [](SampleIndex k) {
                    constexpr double kTies[] = {0.375, -0.375, 0.125, -0.125, 2.0 + 1.0 / 120};
                    return kTies[k % 5];
                  }},
        CurveCase{"Growing", 1, 30, 1, 30, [](SampleIndex k) { return std::pow(-1.7, k); }}),
    [](const ::testing::TestParamInfo<CurveCase>& p) { return p.param.name; });

TEST_F(PlotResponseTest, HalfwayRowsAndColumnsRoundAwayFromZero) {
  // Given 2.5 pixels per sample and outputs whose scaled values lie halfway between rows:
  // 60 * 0.375 = 22.5 and 60 * -0.375 = -22.5
  SetSampling(1, 240);
  Outputs({0.375, -0.375, 0.375});
  PlotResponse();
  // Then the rows are 120 - 23 and 120 + 23, and the second sample's column 41.5 becomes 42
  ExpectRow(97, 39, 41, true);
  ExpectColumn(42, 97, 143, true);
  ExpectRow(143, 42, 44, true);
  EXPECT_FALSE(Lit(41, 143));
  EXPECT_FALSE(Lit(45, 143));
  ExpectColumn(44, 97, 143, true);
}

TEST_F(PlotResponseTest, AValueTooLargeToRoundIsRuntimeError207AndTheCurveBeforeStays) {
  // Given outputs that grow tenfold per sample, many samples to a pixel column
  SetSampling(1, 10000);
  fake_model::output = [](SampleIndex k, Real) {
    return Real(k < 4 ? 0.5 : std::pow(10.0, k - 4));
  };
  // When the response is drawn, then 60 * 10^8 cannot be rounded: runtime error 207
  const sys::Termination end = ExpectTermination([] { PlotResponse(); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, 207);
  EXPECT_EQ(fake_model::record.samples.size(), 13u);
  // And the samples before stay drawn
  std::vector<double> before;
  for (int k = 0; k < 12; ++k) before.push_back(k < 4 ? 0.5 : std::pow(10.0, k - 4));
  EXPECT_EQ(Difference(ReferenceCurve(before, 0.06, 1)), "");
  EXPECT_TRUE(Lit(39, 90));
}

TEST_F(PlotResponseTest, AModelErrorInTheMiddleOfARunLeavesTheCurveBeforeIt) {
  // Given a model that overflows at sample 50, many samples to a pixel column
  SetSampling(1, 10000);
  fake_model::output = [](SampleIndex k, Real) {
    if (k == 50) sys::RunError(sys::kFloatingPointOverflow);
    return Real(k % 2 ? -0.5 : 1.5);
  };
  const sys::Termination end = ExpectTermination([] { PlotResponse(); });
  EXPECT_EQ(end.exitCode, 205);
  // Then the risers of the 50 samples before stand in their column
  std::vector<double> before;
  for (int k = 0; k < 50; ++k) before.push_back(k % 2 ? -0.5 : 1.5);
  EXPECT_EQ(Difference(ReferenceCurve(before, 0.06, 1)), "");
  ExpectColumn(41, 30, 150, true);
}

TEST_F(PlotResponseTest, AColumnTooLargeToRoundIsRuntimeError207OnlyWhenDrawn) {
  // Given a time range so far below the sampling time that the tread would end beyond 2^31
  SetSampling(1, 1e-7);
  ASSERT_GT(RunParams.PixelStep.Value(), 2147483648.0);
  // When an output above the plot area is drawn, then only its riser is drawn, at x = 39
  Outputs({3});
  PlotResponse();
  ExpectColumn(39, 0, 120, true);
  // When an output inside the plot area is drawn, then its tread cannot end: runtime error 207
  Outputs({1});
  const sys::Termination end = ExpectTermination([] { PlotResponse(); });
  EXPECT_EQ(end.exitCode, 207);
}

struct SampleCountCase {
  double sampleCount;
  SampleIndex samples;
};

class SamplesOfRunTest : public ::testing::TestWithParam<SampleCountCase> {};

TEST_P(SamplesOfRunTest, CountsTheSamplesBelowTheSampleCount) {
  // Given a sample count, when the run's samples are counted, then they are the k = 0, 1, ...
  // with k < SampleCount
  EXPECT_EQ(SamplesOfRun(Real(GetParam().sampleCount)), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SamplesOfRunTest,
    ::testing::Values(SampleCountCase{20, 20}, SampleCountCase{2.5, 3}, SampleCountCase{0.3, 1},
                      SampleCountCase{1e-300, 1}, SampleCountCase{0, 0}, SampleCountCase{-20, 0},
                      SampleCountCase{32768.5, 32769},
                      // Past the 32-bit range: a run still covers its whole time range.
                      SampleCountCase{2147483648.0, 2147483648},
                      SampleCountCase{2147483648.5, 2147483649}, SampleCountCase{3e9, 3000000000},
                      SampleCountCase{1e15 + 0.5, 1000000000000001},
                      // Beyond the 64-bit index, a run that could never finish anyway.
                      SampleCountCase{1e300, std::numeric_limits<SampleIndex>::max()}),
    [](const ::testing::TestParamInfo<SampleCountCase>& param) {
      return "count_" + testing_support::NumberName(param.param.sampleCount);
    });

TEST_F(PlotResponseTest, ALongRunDrawsAMillionSamples) {
  // Given a million samples of an alternating output
  fake_model::recordSamples = false;
  SetSampling(1, 1e6);
  SampleIndex last = -1;
  fake_model::output = [&last](SampleIndex k, Real) {
    EXPECT_EQ(k, last + 1);
    last = k;
    return Real(k % 2 ? 0.0 : 1.0);
  };
  PlotResponse();
  // Then every sample was computed and the columns of the axis are filled from 60 to 120
  EXPECT_EQ(last, 999999);
  for (int x = 39; x <= 639; x += 50) ExpectColumn(x, 60, 120, true);
  ExpectRow(59, 0, 639, false);
  ExpectRow(121, 0, 639, false);
}

// One random run for the comparison of the two ways of drawing: a view, and outputs that walk,
// jump, alternate and sit at the edges of the plot area, some of them so large that they cannot
// be drawn (runtime error 205 or 207), and perhaps a model fault.
struct RandomRun {
  double sampleTime;
  double timeRange;
  double ampFactor;
  std::vector<double> outputs;  // one per sample; the last one is held after them
  SampleIndex modelFault;       // the sample whose output ends the program, or -1
};

RandomRun MakeRandomRun(std::mt19937_64& random) {
  const auto pick = [&random](auto... values) {
    const double choices[] = {static_cast<double>(values)...};
    return choices[random() % sizeof...(values)];
  };
  RandomRun run;
  run.sampleTime = 1;
  // From many samples to a column down to about one, and a few views of wider samples.
  run.timeRange = pick(1e5, 37000, 20000, 6000, 1200, 800, 601, 300, 40);
  run.ampFactor = pick(1, 1, 2, 0.5, -1, 0.001, 1e-30, 3e8);
  const auto samples = static_cast<std::size_t>(std::ceil(run.timeRange));
  const int style = static_cast<int>(random() % 5);
  double y = 0.0;
  for (std::size_t k = 0; k < samples; ++k) {
    switch (style) {
      case 0:  // a walk
        y += (static_cast<double>(random() % 2001) - 1000.0) / 20000.0;
        break;
      case 1:  // jumps between the plot area's edges and beyond
        y = pick(2.0, 2.0000001, 3, -1, -1.0000001, -5, 0, 1e6, -1e6, 0.5, 1.0 / 120);
        break;
      case 2:  // alternation that holds for a while
        if (random() % 50 == 0) y = -y + (static_cast<double>(random() % 100) / 50.0 - 1.0);
        break;
      case 3:  // a decaying oscillation
        y = std::cos(static_cast<double>(k) * 0.37) * std::exp(-static_cast<double>(k) * 1e-3);
        break;
      default:  // noise
        y = static_cast<double>(random() % 4001) / 1000.0 - 1.5;
        break;
    }
    run.outputs.push_back(y);
  }
  // Outputs that cannot be drawn: too large to round, or whose scaling overflows.
  if (random() % 3 == 0) {
    const std::size_t k = random() % samples;
    run.outputs[k] = pick(1e9, -1e9, 3.6e7, 1e307, -1e307, 1e300);
  }
  run.modelFault = random() % 4 == 0 ? static_cast<SampleIndex>(random() % samples) : -1;
  return run;
}

struct Drawn {
  Picture picture;
  std::vector<SampleIndex> samples;
  int exitCode = 0;
  std::string message;
};

TEST_F(PlotResponseTest, ReducesColumnsToTheSamePixelsAndErrorsAsDrawingSampleBySample) {
  std::mt19937_64 random(2024);
  int faulted = 0;
  int manySamplesToAColumn = 0;
  for (int i = 0; i < 120; ++i) {
    // Given a random run
    const RandomRun run = MakeRandomRun(random);
    RunParams.AmpFactor = run.ampFactor;
    SetSampling(run.sampleTime, run.timeRange);
    if (RunParams.PixelStep.Value() < 0.1) ++manySamplesToAColumn;
    fake_model::output = [&run](SampleIndex k, Real) {
      if (k == run.modelFault) sys::RunError(sys::kFloatingPointOverflow);
      return Real(
          run.outputs[std::min<std::size_t>(static_cast<std::size_t>(k), run.outputs.size() - 1)]);
    };
    // When it is drawn sample by sample and in the model's batches
    Drawn drawn[2];
    for (bool batched : {false, true}) {
      fake_model::record.samples.clear();
      fake_model::batched = batched;
      fake_model::leftToStep = run.modelFault;
      graph::ClearViewPort();
      Drawn& d = drawn[batched ? 1 : 0];
      try {
        PlotResponse();
      } catch (const sys::Termination& end) {
        d.exitCode = end.exitCode;
        d.message = end.consoleMessage;
      }
      d.picture = Picture::FromCga(pc.machine->Cga());
      d.samples = fake_model::record.samples;
    }
    // Then both leave the same pixels and end alike
    SCOPED_TRACE("run " + std::to_string(i) + ", range " + std::to_string(run.timeRange) +
                 ", factor " + std::to_string(run.ampFactor));
    EXPECT_EQ(drawn[1].picture.Difference(drawn[0].picture), "");
    EXPECT_EQ(drawn[1].exitCode, drawn[0].exitCode);
    EXPECT_EQ(drawn[1].message, drawn[0].message);
    // and compute the same samples, unless the drawing ends the program: the model has then
    // computed the rest of its batch too, which nothing shows
    const bool drawingFaulted = drawn[0].exitCode != 0 && drawn[0].samples.back() != run.modelFault;
    if (!drawingFaulted) {
      EXPECT_EQ(drawn[1].samples, drawn[0].samples);
    }
    if (drawn[0].exitCode != 0) ++faulted;
  }
  // And the runs include faulting ones and ones of many samples to a column
  EXPECT_GT(faulted, 10);
  EXPECT_GT(manySamplesToAColumn, 10);
}

// A run log that keeps k and y of each sample it is given, and asks for buckets of `bucket`.
struct BucketRunLog : pc::RunLog {
  SampleIndex bucket = 0;
  std::vector<std::pair<SampleIndex, double>> samples;
  void BeginRun(const pc::RunSettings&) override {}
  bool WantsSamples() const override { return true; }
  void Sample(std::int64_t k, double, double, double y) override { samples.emplace_back(k, y); }
  std::int64_t SampleBucket() const override { return bucket; }
};

// Of every sample, those a reduction to buckets of `bucket` keeps: of each bucket (from k a
// multiple of it) the first, the last and the first with the least and with the greatest y,
// in order, each once.
std::vector<std::pair<SampleIndex, double>> Reduced(
    const std::vector<std::pair<SampleIndex, double>>& all, SampleIndex bucket) {
  std::vector<std::pair<SampleIndex, double>> kept;
  for (std::size_t begin = 0; begin < all.size();) {
    std::size_t end = begin;
    while (end < all.size() && all[end].first / bucket == all[begin].first / bucket) ++end;
    std::size_t least = begin;
    std::size_t greatest = begin;
    for (std::size_t i = begin; i < end; ++i) {
      if (all[i].second < all[least].second) least = i;
      if (all[i].second > all[greatest].second) greatest = i;
    }
    std::vector<std::size_t> picks{begin, least, greatest, end - 1};
    std::sort(picks.begin(), picks.end());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (const std::size_t i : picks) kept.push_back(all[i]);
    begin = end;
  }
  return kept;
}

TEST_F(PlotResponseTest, ReducesALongRunToBucketsForARunLogThatAsks) {
  std::mt19937_64 random(77);
  int reduced = 0;
  for (int i = 0; i < 80; ++i) {
    // Given a random run and a log that wants buckets of a size that fits no batch or column
    const RandomRun run = MakeRandomRun(random);
    RunParams.AmpFactor = run.ampFactor;
    SetSampling(run.sampleTime, run.timeRange);
    fake_model::output = [&run](SampleIndex k, Real) {
      if (k == run.modelFault) sys::RunError(sys::kFloatingPointOverflow);
      return Real(
          run.outputs[std::min<std::size_t>(static_cast<std::size_t>(k), run.outputs.size() - 1)]);
    };
    const SampleIndex sizes[] = {2, 3, 37, 1000, 1024, 4099};
    const SampleIndex bucket = sizes[random() % std::size(sizes)];
    // When the run is drawn once with a log of every sample and once with the bucket log
    BucketRunLog every;
    BucketRunLog buckets;
    buckets.bucket = bucket;
    Drawn drawn[2];
    for (BucketRunLog* log : {&every, &buckets}) {
      fake_model::batched = true;
      fake_model::leftToStep = run.modelFault;
      graph::ClearViewPort();
      platform::AttachRunLog(log);
      Drawn& d = drawn[log == &buckets ? 1 : 0];
      try {
        PlotResponse();
      } catch (const sys::Termination& end) {
        d.exitCode = end.exitCode;
      }
      platform::AttachRunLog(nullptr);
      d.picture = Picture::FromCga(pc.machine->Cga());
    }
    // Then the bucket log holds exactly what the buckets keep of every sample, also of a run
    // that ends the program, and the screen and the end are the same
    SCOPED_TRACE("run " + std::to_string(i) + ", bucket " + std::to_string(bucket));
    EXPECT_EQ(buckets.samples, Reduced(every.samples, bucket));
    EXPECT_EQ(drawn[1].picture.Difference(drawn[0].picture), "");
    EXPECT_EQ(drawn[1].exitCode, drawn[0].exitCode);
    if (buckets.samples.size() * 2 < every.samples.size()) ++reduced;
  }
  // And many runs were much reduced
  EXPECT_GT(reduced, 20);
}

}  // namespace
