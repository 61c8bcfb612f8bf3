// --export of the simulators, run as whole programs: the CSV read back has a comment line per
// run with the settings and the model's parameters, and rows whose y are bit for bit the loop's
// outputs, the same that the plotter drew; a run ended by a runtime error keeps its rows up to
// the faulting sample; the other programs refuse the option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "pc/frame.h"
#include "tests/models/program_fixture.h"
#include "tests/support/run_program.h"
#include "tests/workbench/picture.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadFile;

struct Row {
  int run = 0;
  std::int64_t k = 0;
  double t = 0, u = 0, y = 0;
};

// The CSV as written: its header, the comment line of every run, and the rows (numbers read
// back with strtod, which gives the nearest double, so a shortest exact decimal gives its
// value back).
struct Csv {
  std::string header;
  std::vector<std::string> comments;
  std::vector<std::vector<Row>> runs;  // the rows of run 1, 2, ...
  std::string malformed;               // the first line that is neither
};

Csv ReadCsv(const std::string& text) {
  Csv csv;
  std::istringstream in(text);
  std::string line;
  std::getline(in, csv.header);
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      csv.comments.push_back(line);
      csv.runs.emplace_back();
      continue;
    }
    Row r;
    char* at = line.data();
    char* end = nullptr;
    r.run = static_cast<int>(std::strtol(at, &end, 10));
    bool ok = end != at && *end == ',';
    r.k = std::strtoll(at = end + 1, &end, 10);
    ok = ok && end != at && *end == ',';
    double* fields[] = {&r.t, &r.u, &r.y};
    for (int i = 0; i < 3 && ok; ++i) {
      *fields[i] = std::strtod(at = end + 1, &end);
      ok = end != at && *end == (i < 2 ? ',' : '\0');
    }
    if (!ok || csv.runs.empty() || r.run != static_cast<int>(csv.runs.size())) {
      if (csv.malformed.empty()) csv.malformed = line;
      continue;
    }
    csv.runs.back().push_back(r);
  }
  return csv;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The gain loop computed on its own: e = u - FeedbackGain y(k - 1), y = ForwardGain e.
std::vector<double> GainLoop(double forward, double feedback, int samples) {
  std::vector<double> y;
  double fedBack = 0;
  for (int k = 0; k < samples; ++k) {
    const double out = forward * (1.0 - fedBack);
    fedBack = feedback * out;
    y.push_back(out);
  }
  return y;
}

class RunExport : public model_testing::SimulatorProgramTest {
 protected:
  RunExport() : SimulatorProgramTest("gain_loop") {}
  ProcessResult Export(const std::string& program, const std::string& keys) const {
    return testing_support::RunProcess(
        testing_support::ProgramPath(program),
        {"--headless", "--keys", keys, "--export", File("runs.csv")});
  }
};

TEST_F(RunExport, AGainLoopSessionOfThreeRunsReadsBackAsComputedAndDrawn) {
  // Given three runs of gain_loop (T = 0.5 s, 10 s, a step): the defaults, F3, then F1
  const ProcessResult r =
      Export("gain_loop", "0.5{Enter}10{Enter}1{Enter}sn" + Snap("1.png") + "{F3}" + Snap("2.png") +
                              "{F1}" + Snap("3.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // When the file is read back
  const Csv csv = ReadCsv(ReadFile(File("runs.csv")));

  // Then it has the header, a comment line per run with that run's parameters
  EXPECT_EQ(csv.header, "run,k,t,u,y");
  EXPECT_EQ(csv.malformed, "");
  const std::string settings = ": gain_loop T=0.5 TimeRange=10 AmpFactor=1 excitation=step ";
  EXPECT_EQ(csv.comments,
            (std::vector<std::string>{"# run 1" + settings + "ForwardGain=1 FeedbackGain=1",
                                      "# run 2" + settings + "ForwardGain=1 FeedbackGain=0.5",
                                      "# run 3" + settings + "ForwardGain=0.5 FeedbackGain=0.5"}));
  ASSERT_EQ(csv.runs.size(), 3u);
  const double gains[3][2] = {{1, 1}, {1, 0.5}, {0.5, 0.5}};
  for (int run = 0; run < 3; ++run) {
    const std::vector<Row>& rows = csv.runs[static_cast<std::size_t>(run)];
    const std::vector<double> y = GainLoop(gains[run][0], gains[run][1], 20);
    // and every sample of the run with y bit for bit the loop's output
    ASSERT_EQ(rows.size(), 20u) << "run " << run + 1;
    std::vector<double> exported;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].k, static_cast<std::int64_t>(k));
      EXPECT_TRUE(SameBits(rows[k].t, 0.5 * static_cast<double>(k))) << rows[k].t;
      EXPECT_TRUE(SameBits(rows[k].u, 1.0));
      EXPECT_TRUE(SameBits(rows[k].y, y[k]))
          << "run " << run + 1 << " k " << k << ": " << rows[k].y << " against " << y[k];
      exported.push_back(rows[k].y);
    }
    // and the plotted staircase is the one of the exported values
    testing_support::Picture expected = testing_support::FramePicture("t=10.0s", "1.0");
    model_testing::AddStaircase(expected, exported, 30);
    testing_support::AddStatusLine(expected, false);
    EXPECT_EQ(Png(std::to_string(run + 1) + ".png").Difference(expected), "") << "run " << run + 1;
  }
}

TEST_F(RunExport, ARunEndedByARuntimeErrorKeepsItsRowsUpToTheFaultingSample) {
  // Given a forward gain of 4: y = 4, -12, 52, ... grows until 60 y no longer rounds to 32 bits
  const ProcessResult r = Export("gain_loop", "0.5{Enter}10{Enter}1{Enter}sn{F2}{F2}e");
  ASSERT_EQ(r.exitCode, 207) << r.err;
  const Csv csv = ReadCsv(ReadFile(File("runs.csv")));
  EXPECT_EQ(csv.malformed, "");
  ASSERT_EQ(csv.runs.size(), 3u);
  const std::vector<Row>& rows = csv.runs[2];
  const std::vector<double> y = GainLoop(4, 1, 20);
  // Then the rows run up to the sample that could not be drawn, that one included
  std::size_t faulting = 0;
  while (std::fabs(60.0 * y[faulting]) < 2147483647.5) ++faulting;
  ASSERT_EQ(rows.size(), faulting + 1);
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_TRUE(SameBits(rows[k].y, y[k])) << k;
}

struct ModelCase {
  std::string program;
  std::string parameters;  // the comment line's parameters with the defaults
};

class EveryModelExports : public RunExport, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(EveryModelExports, WithItsParametersInTheCommentLine) {
  const ProcessResult r = Export(GetParam().program, "0.1{Enter}2{Enter}1{Enter}rne");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Csv csv = ReadCsv(ReadFile(File("runs.csv")));
  EXPECT_EQ(csv.malformed, "");
  ASSERT_EQ(csv.comments.size(), 1u);
  EXPECT_EQ(csv.comments[0], "# run 1: " + GetParam().program +
                                 " T=0.1 TimeRange=2 AmpFactor=1 excitation=ramp " +
                                 GetParam().parameters);
  ASSERT_EQ(csv.runs[0].size(), 20u);
  // The ramp u(k) = k T, exactly as the excitation computes it.
  for (const Row& row : csv.runs[0]) {
    EXPECT_TRUE(SameBits(row.u, static_cast<double>(row.k) * 0.1)) << row.k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Simulators, EveryModelExports,
    ::testing::Values(ModelCase{"gain_loop", "ForwardGain=1 FeedbackGain=1"},
                      ModelCase{"integrator_loop", "Ti=1 InnerGain=1.4142135623730951 InputGain=1"},
                      ModelCase{"relay_loop", "XOn=0.2 YHigh=1 Tt=0.1 T1=1 K=2"},
                      ModelCase{"deadtime_loop", "ForwardGain=1 Tt=1 FeedbackGain=0.8"}),
    [](const auto& test) { return test.param.program; });

TEST_F(RunExport, ADeadTimeLongerThanTheLineHoldsIsReportedBesideTheSetOne) {
  struct Case {
    std::string program;
    std::string keys;
    std::vector<std::string> parameters;  // of each run's comment line
  };
  const Case cases[] = {
      // 1 s at T = 1 ms is 1000 samples; the line delays by its 100, 0.1 s. After F3 (Tt 0.5 s)
      // still so; with T = 10 ms it holds Tt.
      {"deadtime_loop",
       "0.001{Enter}0.2{Enter}1{Enter}sn{F3}e",
       {"ForwardGain=1 Tt=1 TtInEffect=0.1 FeedbackGain=0.8",
        "ForwardGain=1 Tt=0.5 TtInEffect=0.1 FeedbackGain=0.8"}},
      {"deadtime_loop", "0.01{Enter}2{Enter}1{Enter}sne", {"ForwardGain=1 Tt=1 FeedbackGain=0.8"}},
      // relay_loop's 0.1 s at T = 0.5 ms is 200 samples: 0.05 s in effect.
      {"relay_loop",
       "0.0005{Enter}0.1{Enter}1{Enter}sne",
       {"XOn=0.2 YHigh=1 Tt=0.1 TtInEffect=0.05 T1=1 K=2"}},
  };
  for (const Case& c : cases) {
    // Given runs whose dead time the line may cut short, when they are exported,
    const ProcessResult r = Export(c.program, c.keys);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Csv csv = ReadCsv(ReadFile(File("runs.csv")));
    // then each run's comment line gives the dead time in effect after the one set, where
    // they differ.
    ASSERT_EQ(csv.comments.size(), c.parameters.size()) << c.keys;
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
      const std::string& comment = csv.comments[i];
      EXPECT_EQ(comment.substr(comment.find("excitation=step ") + 16), c.parameters[i]) << c.keys;
    }
  }
}

TEST_F(RunExport, TheFileLoadsInPythonsCsvModule) {
  const ProcessResult r = Export("relay_loop", "0.1{Enter}5{Enter}1{Enter}sn{F2}e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Comment lines are rows of one field; every other row holds five numbers.
  const ProcessResult py = testing_support::RunProcess(
      "/usr/bin/python3", {"-c",
                           "import csv, sys\n"
                           "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                           "assert rows[0] == ['run', 'k', 't', 'u', 'y'], rows[0]\n"
                           "data = [r for r in rows[1:] if not r[0].startswith('#')]\n"
                           "notes = [r for r in rows[1:] if r[0].startswith('#')]\n"
                           "assert all(len(r) == 1 for r in notes), notes\n"
                           "values = [[float(v) for v in r] for r in data]\n"
                           "assert all(len(r) == 5 for r in values)\n"
                           "print(len(notes), len(values))\n",
                           File("runs.csv")});
  EXPECT_EQ(py.exitCode, 0) << py.err;
  EXPECT_EQ(py.out, "2 100\n");
}

TEST_F(RunExport, TheOtherProgramsAndOtherNamesAreRefused) {
  for (const char* program : {"vga_boxes", "vga_scroll", "dac_ramp", "vehicles"}) {
    const ProcessResult r = Export(program, "x");
    EXPECT_EQ(r.exitCode, 2) << program;
    EXPECT_NE(r.err.find("--export is for the simulators"), std::string::npos) << r.err;
  }
  const ProcessResult r = testing_support::RunProcess(testing_support::ProgramPath("gain_loop"),
                                                      {"--headless", "--export", File("runs.txt")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--export needs a file name ending in .csv"), std::string::npos) << r.err;
}

}  // namespace
