// The least and the greatest output of a stretch, for every length and position of the extremes;
// the first output of a value, wherever it stands.
#include "workbench/output_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(OutputRange, GivesTheLeastAndTheGreatestOutput) {
  std::mt19937_64 random(3);
  for (SampleIndex n : {1, 2, 3, 4, 5, 7, 8, 9, 31, 1023, 1024}) {
    for (int trial = 0; trial < 20; ++trial) {
      // Given n outputs, with the extremes anywhere among them
      std::vector<Real> y;
      std::vector<double> values;
      for (SampleIndex i = 0; i < n; ++i) {
        const double v =
            static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 997.0;
        values.push_back(v);
        y.emplace_back(v);
      }
      // When their range is taken
      const OutputRange range = OutputRangeOf(y.data(), n);
      // Then it runs from the least to the greatest
      EXPECT_EQ(range.least, *std::min_element(values.begin(), values.end())) << n;
      EXPECT_EQ(range.greatest, *std::max_element(values.begin(), values.end())) << n;
    }
  }
}

TEST(OutputRange, FindsTheFirstOutputOfAValue) {
  // Given outputs 0, 1, 2, ... with the value 5.5 put at some places (or none)
  struct Case {
    SampleIndex n;
    std::vector<SampleIndex> at;
    SampleIndex first;
  };
  const std::vector<Case> cases = {
      {1, {0}, 0},
      {1, {}, 1},
      {7, {6}, 6},
      {8, {7}, 7},
      {9, {8}, 8},
      {16, {9, 3}, 3},
      {17, {16}, 16},
      {1024, {1023}, 1023},
      {1024, {}, 1024},
      {1024, {512, 513, 1000}, 512},
      {1025, {1024, 1020}, 1020},
  };
  for (const Case& c : cases) {
    std::vector<Real> y;
    for (SampleIndex i = 0; i < c.n; ++i) y.emplace_back(static_cast<double>(i));
    for (SampleIndex i : c.at) y[static_cast<std::size_t>(i)] = Real(5.5);
    // When the first of 5.5 is searched, then it is found there, or past the end
    EXPECT_EQ(FirstIndexOf(y.data(), c.n, 5.5), c.first) << c.n;
  }
}

}  // namespace
