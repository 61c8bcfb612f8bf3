// The run computed without drawing (ComputeRun), with the relay loop linked: for the settings
// of a run at a sampling time N times shorter it gives the samples that the headless program's
// export gives for that run, bit for bit; a run that faults partway gives the samples before the
// fault, as the model's own stepping does; and a session run in the same process afterwards is
// the one a fresh program draws.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/crt.h"
#include "platform/run_log.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

struct Sample {
  std::int64_t k = 0;
  double t = 0, u = 0, y = 0;
};

struct LoggedRun {
  pc::RunSettings settings;
  std::vector<Sample> samples;
};

// Every run and sample a run log is given.
class Collected final : public pc::RunLog {
 public:
  std::vector<LoggedRun> runs;

  void BeginRun(const pc::RunSettings& run) override { runs.push_back({run, {}}); }
  bool WantsSamples() const override { return true; }
  void Sample(std::int64_t k, double t, double u, double y) override {
    runs.back().samples.push_back({k, t, u, y});
  }
};

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The shortest decimal that reads back as exactly `value`, as a user types it into the dialog.
std::string Exact(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  EXPECT_EQ(error, std::errc{});
  return std::string(text, end);
}

// The runs of an export file: each comment line "# run n: PROGRAM T=.. TimeRange=.. AmpFactor=..
// excitation=.. NAME=VALUE ..." as the run's settings, and its rows (the numbers read back with
// strtod, which gives the nearest double, so the export's shortest exact decimals give their
// values back).
std::vector<LoggedRun> ReadExport(const std::string& text) {
  std::vector<LoggedRun> runs;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "run,k,t,u,y");
  while (std::getline(in, line)) {
    if (line.rfind("# run ", 0) == 0) {
      LoggedRun run;
      std::istringstream fields(line.substr(line.find(':') + 1));
      std::string program, field;
      fields >> program;
      while (fields >> field) {
        const std::size_t equals = field.find('=');
        const std::string name = field.substr(0, equals), value = field.substr(equals + 1);
        if (name == "excitation") {
          run.settings.excitation = value;
          continue;
        }
        const double number = std::strtod(value.c_str(), nullptr);
        if (name == "T") {
          run.settings.sampleTime = number;
        } else if (name == "TimeRange") {
          run.settings.timeRange = number;
        } else if (name == "AmpFactor") {
          run.settings.ampFactor = number;
        } else if (name == "TtInEffect") {
          run.settings.parameters.back().inEffect = number;
        } else {
          run.settings.parameters.emplace_back(name, number, "");
        }
      }
      runs.push_back(run);
      continue;
    }
    Sample s;
    char* at = line.data();
    char* end = nullptr;
    const long number = std::strtol(at, &end, 10);
    EXPECT_FALSE(runs.empty());
    EXPECT_EQ(number, static_cast<long>(runs.size())) << line;
    s.k = std::strtoll(at = end + 1, &end, 10);
    s.t = std::strtod(at = end + 1, &end);
    s.u = std::strtod(at = end + 1, &end);
    s.y = std::strtod(at = end + 1, &end);
    EXPECT_EQ(*end, '\0') << line;
    if (!runs.empty()) runs.back().samples.push_back(s);
  }
  return runs;
}

// relay_loop run headless with `keys`, its runs as exported; it is to end with `exitCode`.
std::vector<LoggedRun> Exported(const std::string& keys, int exitCode = 0) {
  const std::string file = testing_support::CurrentTestScratchDir() + "/runs.csv";
  const testing_support::ProcessResult r = testing_support::RunProcess(
      testing_support::ProgramPath("relay_loop"), {"--headless", "--keys", keys, "--export", file});
  EXPECT_EQ(r.exitCode, exitCode) << keys << ": " << r.err;
  return ReadExport(testing_support::ReadFile(file));
}

void ExpectSameSamples(const std::vector<Sample>& got, const std::vector<Sample>& expected,
                       const std::string& label) {
  ASSERT_EQ(got.size(), expected.size()) << label;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].k, expected[i].k) << label << " sample " << i;
    EXPECT_TRUE(SameBits(got[i].t, expected[i].t)) << label << " t of k " << expected[i].k;
    EXPECT_TRUE(SameBits(got[i].u, expected[i].u)) << label << " u of k " << expected[i].k;
    EXPECT_TRUE(SameBits(got[i].y, expected[i].y))
        << label << " k " << expected[i].k << ": y " << got[i].y << " against " << expected[i].y;
    if (::testing::Test::HasFailure()) return;
  }
}

LoggedRun Computed(const pc::RunSettings& settings) {
  Collected log;
  ComputeRun(settings, log);
  EXPECT_EQ(log.runs.size(), 1u);
  return log.runs.empty() ? LoggedRun{} : log.runs.front();
}

struct FinerCase {
  std::string name;
  double sampleTime;    // T of the session's run
  int divisor;          // N
  std::string answers;  // the dialog after the sampling time: the time range, factor, kind
  std::string keys;     // the function keys, each a new run; the last run is compared
  int exitCode = 0;     // the session's
};

void PrintTo(const FinerCase& c, std::ostream* out) {
  *out << c.name;
}

class ComputeRunAtAFinerSampling : public ::testing::TestWithParam<FinerCase> {};

TEST_P(ComputeRunAtAFinerSampling, GivesTheSamplesTheSessionExportsAtThatSamplingTime) {
  const FinerCase& c = GetParam();
  // Given the export of a headless session whose runs are sampled at T / N
  const std::string finer = Exact(c.sampleTime / c.divisor);
  const std::vector<LoggedRun> exported =
      Exported(finer + "{Enter}" + c.answers + c.keys + "e", c.exitCode);
  ASSERT_FALSE(exported.empty());
  const LoggedRun& expected = exported.back();
  ASSERT_TRUE(SameBits(expected.settings.sampleTime, c.sampleTime / c.divisor)) << finer;

  // When the run is computed from its settings as the export's comment line gives them
  const LoggedRun got = Computed(expected.settings);

  // Then it begins with those settings and gives every sample, bit for bit
  EXPECT_TRUE(SameBits(got.settings.sampleTime, expected.settings.sampleTime));
  EXPECT_TRUE(SameBits(got.settings.timeRange, expected.settings.timeRange));
  EXPECT_EQ(got.settings.excitation, expected.settings.excitation);
  ASSERT_EQ(got.settings.parameters.size(), expected.settings.parameters.size());
  for (std::size_t i = 0; i < got.settings.parameters.size(); ++i) {
    EXPECT_EQ(got.settings.parameters[i].name, expected.settings.parameters[i].name);
    EXPECT_TRUE(SameBits(got.settings.parameters[i].value, expected.settings.parameters[i].value));
  }
  ExpectSameSamples(got.samples, expected.samples, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    RelayLoop, ComputeRunAtAFinerSampling,
    ::testing::Values(
        FinerCase{"the defaults, a step, T over 10", 0.1, 10, "10{Enter}1{Enter}sn", ""},
        // 0.1 / 3 has no short decimal: the dialog gets its shortest exact one.
        FinerCase{"a longer dead time and lag, T over 3", 0.1, 3, "10{Enter}1{Enter}sn",
                  "{F6}{F8}"},
        FinerCase{"a ramp with a wider hysteresis, T over 4", 0.05, 4, "5{Enter}0.5{Enter}rn",
                  "{F2}{F4}"},
        FinerCase{"an impulse, a shorter dead time, T over 7", 0.02, 7, "2{Enter}1{Enter}in",
                  "{F5}{F9}"},
        // T / N = 1e-11 s makes Tt / T too large to round: the session ends the run at its first
        // sample with a runtime error, and so does the computation, with no sample.
        FinerCase{"a sampling time that faults at the first sample", 1e-10, 10,
                  "10{Enter}1{Enter}sn", "", 207}),
    [](const auto& test) { return testing_support::CaseName(test.param.name); });

// The model's own run of `settings`, sample by sample through ModelStep, to the end of the time
// range or to the sample that ends the program.
std::vector<Sample> SteppedOneByOne(const pc::RunSettings& settings, bool& faulted) {
  RunParams.SampleTime = settings.sampleTime;
  RunParams.TimeRange = settings.timeRange;
  RunParams.AmpFactor = settings.ampFactor;
  RunParams.Excitation = ExcitationKind::Step;
  UpdateSampling();
  ModelInit();
  ModelSetParameters(settings.parameters);
  ModelReset();
  std::vector<Sample> samples;
  faulted = false;
  const SampleIndex count = SamplesOfRun(RunParams.SampleCount);
  try {
    for (SampleIndex k = 0; k < count; ++k) {
      const double y = ModelStep(k).Value();
      samples.push_back({k, static_cast<double>(k) * settings.sampleTime, Excite(k).Value(), y});
    }
  } catch (const pc::Termination& end) {
    faulted = true;
    EXPECT_EQ(end.exitCode, 205);  // floating-point overflow
  }
  return samples;
}

TEST(ComputeRun, ARunThatFaultsPartwayGivesTheSamplesBeforeTheFaultAndNoneAfter) {
  // Given a gain and levels so large that the lag's output overflows once the dead time has
  // passed the relay's first level on
  pc::RunSettings settings;
  settings.sampleTime = 0.01;
  settings.timeRange = 10;
  settings.ampFactor = 1;
  settings.excitation = "step";
  settings.parameters = {{"YHigh", 1e100, ""}, {"K", 1e300, ""}};
  bool faulted = false;
  const std::vector<Sample> stepped = SteppedOneByOne(settings, faulted);
  ASSERT_TRUE(faulted);
  ASSERT_GT(stepped.size(), 5u);
  ASSERT_LT(stepped.size(), 1000u);

  // When the run is computed
  const LoggedRun got = Computed(settings);

  // Then it holds the samples the model's own stepping gives before the fault, and none after
  ExpectSameSamples(got.samples, stepped, "the faulting run");
}

TEST(ComputeRun, LeavesNothingBehindThatChangesTheNextSessionRun) {
  // Given what a fresh relay_loop exports for a session of two runs
  const std::string dialog = "0.1{Enter}10{Enter}1{Enter}sn";
  const std::vector<LoggedRun> fresh = Exported(dialog + "{F6}e");
  ASSERT_EQ(fresh.size(), 2u);

  // When this process first computes runs of other settings (one of them faulting) and then
  // runs the same session
  pc::RunSettings other;
  other.sampleTime = 0.001;
  other.timeRange = 3;
  other.ampFactor = 2;
  other.excitation = "ramp";
  other.parameters = {{"XOn", 0.6, ""}, {"Tt", 0.4, "s"}, {"T1", 0.25, "s"}};
  Computed(other);
  other.excitation = "impulse";
  other.parameters = {{"YHigh", 1e100, ""}, {"K", 1e300, ""}};
  Computed(other);
  testing_support::AttachedMachine machine;
  Collected session;
  platform::AttachRunLog(&session);
  machine.host.Type("0.1\r10\r1\rsn");
  machine.host.keys.push_back(pc::KeyStroke::Extended(crt::kF6));
  machine.host.Type("e");
  RunParams = RunParamsRecord{};
  const int exitCode = SimulatorProgram();
  platform::AttachRunLog(nullptr);

  // Then it gives the fresh program's runs: the same settings and samples, bit for bit
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(session.runs.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    const std::string label = "run " + std::to_string(i + 1);
    EXPECT_TRUE(SameBits(session.runs[i].settings.sampleTime, fresh[i].settings.sampleTime));
    EXPECT_EQ(session.runs[i].settings.excitation, fresh[i].settings.excitation) << label;
    ASSERT_EQ(session.runs[i].settings.parameters.size(), fresh[i].settings.parameters.size());
    for (std::size_t p = 0; p < fresh[i].settings.parameters.size(); ++p) {
      EXPECT_TRUE(SameBits(session.runs[i].settings.parameters[p].value,
                           fresh[i].settings.parameters[p].value))
          << label << " " << fresh[i].settings.parameters[p].name;
    }
    ExpectSameSamples(session.runs[i].samples, fresh[i].samples, label);
  }
}

}  // namespace
