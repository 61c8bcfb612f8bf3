// The least and the greatest output of a stretch, for every length and position of the extremes.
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

}  // namespace
