// The x positions of many samples at once against the additions one by one: the same x, bit for
// bit, and the same number of additions to reach a column's end.
#include "workbench/pixel_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The additions one by one, as the plotter makes them.
SampleIndex AddOneByOne(double step, double& x, double limit, SampleIndex most) {
  SampleIndex done = 0;
  for (; done < most && x < limit; ++done) x += step;
  return done;
}

TEST(PixelSteps, ReachTheSameXAsTheAdditionsOneByOne) {
  std::mt19937_64 random(7);
  // Given steps from a few pixels per sample down to far below the unit of x, steps exactly
  // halfway between two units of x (where the rounding goes to even), and x in every binade of
  // the plot area and at the ends of binades
  std::vector<double> steps = {0.6,     0.06,    6e-5, 6e-7,    1e-15,       1e-17,      0.5,
                               0.00025, 1.0 / 3, 0.0,  0x1p-47, 3 * 0x1p-48, 5 * 0x1p-49};
  for (int i = 0; i < 40; ++i) {
    steps.push_back(std::ldexp(static_cast<double>(random() % 1000000 + 1), -30 - (i % 25)));
  }
  const double starts[] = {39.0, 63.99999, std::nextafter(64.0, 0.0), 100.25, 511.9999, 639.5};
  int crossings = 0;
  for (double step : steps) {
    const PixelSteps steps_(step);
    for (double start : starts) {
      for (int trial = 0; trial < 20; ++trial) {
        // When both advance towards a limit, at most `most` samples
        const double limit = start + static_cast<double>(random() % 2000) / 1000.0;
        const auto most = static_cast<SampleIndex>(random() % 5000 + 1);
        double expected = start;
        const SampleIndex expectedDone = AddOneByOne(step, expected, limit, most);
        double x = start;
        const SampleIndex done = steps_.Advance(x, limit, most);
        // Then they make the same number of additions and reach the same x
        ASSERT_EQ(done, expectedDone) << step << " from " << start << " to " << limit;
        ASSERT_EQ(Bits(x), Bits(expected)) << step << " from " << start << " to " << limit;
        if (expected >= limit) ++crossings;
      }
    }
  }
  EXPECT_GT(crossings, 100);
}

TEST(PixelSteps, CrossBinadesAndHalfwayStepsExactly) {
  // Given steps that make x cross 64, 128, 256 and 512, and steps exactly halfway between two
  // units of x in 32 .. 64 (2^-47 is the unit there) and in 64 .. 128
  for (double step : {0.0123, 0.37, 1.5 * 0x1p-47, 2.5 * 0x1p-47, 1.5 * 0x1p-46}) {
    double expected = 39.0;
    const SampleIndex expectedDone = AddOneByOne(step, expected, 700.0, 1 << 20);
    double x = 39.0;
    // When all the way to the right end of the plot area
    const SampleIndex done = PixelSteps(step).Advance(x, 700.0, 1 << 20);
    // Then the same additions give the same x
    EXPECT_EQ(done, expectedDone) << step;
    EXPECT_EQ(Bits(x), Bits(expected)) << step;
  }
}

}  // namespace
