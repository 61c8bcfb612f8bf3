// The run data of the simulators: exact decimals that read back to the same bits, the comment
// line of a run, the CSV rows, and the parameter line the front ends show.
#include "hosts/outputs/run_export.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hosts/core/parameter_line.h"
#include "tests/support/run_program.h"

namespace {

// The tests below change entries by position, so the order matters: index 0 is XOn and index 2 is
// Tt. The third value of an entry is its unit, empty for a plain number, and no entry here sets a
// value in effect.
pc::RunSettings RelayDefaults() {
  pc::RunSettings run;
  run.sampleTime = 0.1;
  run.timeRange = 20;
  run.ampFactor = 1;
  run.excitation = "step";
  run.parameters = {
      {"XOn", 0.2, ""}, {"YHigh", 1, ""}, {"Tt", 0.1, "s"}, {"T1", 1, "s"}, {"K", 2, ""}};
  return run;
}

TEST(ExactDecimal, EveryValueReadsBackToTheSameBits) {
  const double values[] = {0.0,       -0.0,     1.0,           0.1,     0.2 + 0.2 + 0.2,
                           1.0 / 3.0, -2.5e-7,  53687092.0,    DBL_MIN, DBL_TRUE_MIN,
                           DBL_MAX,   -DBL_MAX, std::sqrt(2.0)};
  for (double v : values) {
    // The text goes back through strtod and the bytes are compared, because == would accept 0 for
    // -0.0 and so miss a lost sign.
    const std::string text = hosts::ExactDecimal(v);
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
}

TEST(ExactDecimal, IsTheShortestForm) {
  EXPECT_EQ(hosts::ExactDecimal(0.1), "0.1");
  EXPECT_EQ(hosts::ExactDecimal(1.0), "1");
  // The sum is one step of a double above 0.6, so the shorter "0.6" would read back to different
  // bits.
  EXPECT_EQ(hosts::ExactDecimal(0.2 + 0.2 + 0.2), "0.6000000000000001");
  EXPECT_EQ(hosts::ExactDecimal(0.39990234375), "0.39990234375");
  EXPECT_EQ(hosts::ExactDecimal(-0.0), "-0");
}

// The form is the one std::to_chars gives, where the C++ library has it: over values of every
// magnitude, the powers of two (where the spacing of doubles changes), and the decimals that a
// user types.
TEST(ExactDecimal, EqualsTheLibrarysShortestForm) {
  std::vector<double> values;
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 400000; ++i) {
    // Random bits taken as a double spread over all exponents, which random numbers from a range
    // would not do. Patterns that are infinities or NaN are dropped.
    std::uint64_t bits = random();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  // The exponents run from the smallest subnormal, 2^-1074, to the largest finite power, 2^1023.
  // Both neighbours go in too, since the gap below a normal power of two is half the gap above it.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL)});
  }
  for (int i = -200000; i <= 200000; ++i) {
    values.push_back(i / 1000.0);
    values.push_back(i * 1e-9);
    values.push_back(static_cast<double>(i) * 1e15);
  }
  for (double p = 1; p < 1e300; p *= 10) values.insert(values.end(), {p, 1 / p, 3 * p});
  int differing = 0;
  for (double v : values) {
    char buffer[64];
    // to_chars writes no terminating zero, so the string must be cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::string expected(buffer, result.ptr);
    const std::string got = hosts::ExactDecimal(v);
    // Each difference is counted but only the first ten are printed, which keeps the output
    // readable if many values fail.
    if (got != expected && ++differing <= 10) ADD_FAILURE() << expected << " given as " << got;
  }
  EXPECT_EQ(differing, 0);
}

TEST(RunComment, NamesTheModelTheSettingsAndEveryParameter) {
  EXPECT_EQ(hosts::RunComment(3, "relay_loop", RelayDefaults()),
            "# run 3: relay_loop T=0.1 TimeRange=20 AmpFactor=1 excitation=step XOn=0.2 YHigh=1 "
            "Tt=0.1 T1=1 K=2");
}

TEST(RunComment, GivesAValueInEffectAfterTheOneSet) {
  pc::RunSettings run = RelayDefaults();
  // Tt is set to 0.1 but runs with 0.05, so the comment line gains TtInEffect directly after Tt,
  // before T1.
  run.parameters[2].inEffect = 0.05;
  EXPECT_EQ(hosts::RunComment(1, "relay_loop", run),
            "# run 1: relay_loop T=0.1 TimeRange=20 AmpFactor=1 excitation=step XOn=0.2 YHigh=1 "
            "Tt=0.1 TtInEffect=0.05 T1=1 K=2");
}

TEST(ParameterLine, ShowsAValueInEffectBesideTheOneSet) {
  pc::RunSettings run = RelayDefaults();
  // The fourth value is the one in effect. Tt has a unit, which is repeated inside the brackets;
  // XOn has none, so its brackets hold the bare number.
  run.parameters[2] = {"Tt", 1, "s", 0.1};
  run.parameters[0].inEffect = 0.25;
  EXPECT_EQ(
      hosts::ParameterLine("relay_loop", run),
      "relay_loop \u2014 XOn 0.2 (in effect 0.25) \u00b7 YHigh 1 \u00b7 Tt 1 s (in effect 0.1 s) "
      "\u00b7 T1 1 s \u00b7 K 2");
}

TEST(ParameterLine, ShowsTheValuesWithTheirUnits) {
  EXPECT_EQ(hosts::ParameterLine("relay_loop", RelayDefaults()),
            "relay_loop \u2014 XOn 0.2 \u00b7 YHigh 1 \u00b7 Tt 0.1 s \u00b7 T1 1 s \u00b7 K 2");
  // Sums of steps are shown as the user counts them; the export keeps them exact.
  pc::RunSettings run = RelayDefaults();
  run.parameters = {{"XOn", 0.2 + 0.2 + 0.2, ""}, {"Ti", std::sqrt(2.0), "s"}};
  // The line keeps six significant digits: 0.6000000000000001 becomes 0.6 and the root of 2
  // becomes 1.41421.
  EXPECT_EQ(hosts::ParameterLine("x", run), "x \u2014 XOn 0.6 \u00b7 Ti 1.41421 s");
}

TEST(CsvExport, WritesTheHeaderThenEachRunWithItsRows) {
  const std::string path = testing_support::CurrentTestScratchDir() + "/runs.csv";
  hosts::CsvExport csv;
  std::string error;
  ASSERT_TRUE(csv.Open(path, error)) << error;
  pc::RunSettings run = RelayDefaults();
  ASSERT_TRUE(csv.BeginRun("relay_loop", run, error)) << error;
  ASSERT_TRUE(csv.Row(0, 0.0, 1.0, 0.0, error)) << error;
  ASSERT_TRUE(csv.Row(1, 0.1, 1.0, 2.0 / 11.0, error)) << error;
  // The change comes after the first run's comment line, so only run 2 shows 0.4. The export
  // counts the runs itself; the caller passes no number.
  run.parameters[0].value = 0.4;
  ASSERT_TRUE(csv.BeginRun("relay_loop", run, error)) << error;
  // The largest 64-bit k must come out digit for digit; passed through a double it would end in
  // 808 instead of 807.
  ASSERT_TRUE(csv.Row(9223372036854775807, 9.2e17, -1e300, -0.0, error)) << error;
  ASSERT_TRUE(csv.Close(error)) << error;
  EXPECT_EQ(testing_support::ReadFile(path),
            "run,k,t,u,y\n"
            "# run 1: relay_loop T=0.1 TimeRange=20 AmpFactor=1 excitation=step XOn=0.2 YHigh=1 "
            "Tt=0.1 T1=1 K=2\n"
            "1,0,0,1,0\n"
            "1,1,0.1,1,0.18181818181818182\n"
            "# run 2: relay_loop T=0.1 TimeRange=20 AmpFactor=1 excitation=step XOn=0.4 YHigh=1 "
            "Tt=0.1 T1=1 K=2\n"
            "2,9223372036854775807,9.2e+17,-1e+300,-0\n");
}

TEST(CsvExport, AFailedWriteNamesTheFileAndTheReasonOnce) {
  hosts::CsvExport csv;
  std::string error;
  const std::string missing = testing_support::CurrentTestScratchDir() + "/none/a.csv";
  // The same object is opened again below, so a failed Open must leave it usable.
  EXPECT_FALSE(csv.Open(missing, error));
  EXPECT_EQ(error, missing + ": No such file or directory");

  // The device takes the bytes into the buffer; they fail when written out.
  ASSERT_TRUE(csv.Open("/dev/full", error)) << error;
  bool ok = csv.BeginRun("gain_loop", RelayDefaults(), error);
  // How many rows fit before the buffer is written out is not fixed here, so the loop stops at the
  // first failure, and Close is tried only if no row failed.
  for (std::int64_t k = 0; ok && k < 100000; ++k) ok = csv.Row(k, 0.5, 1, 0.25, error);
  if (ok) ok = csv.Close(error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "/dev/full: No space left on device");
  // Emptying the text shows whether the second Close reports anything: the failure was already
  // given, so this call must succeed.
  error.clear();
  EXPECT_TRUE(csv.Close(error)) << "reported once: " << error;
}

}  // namespace
