#include "workbench/output_range.h"

#include <array>
#include <cstddef>

// Built with the compiler told that no value here is infinite or not a number and that the sign
// of a zero does not count (workbench/CMakeLists.txt): then the loop below compiles to vector
// minimum and maximum instructions. The outputs of a model are finite, and -0 and +0 give the
// plotter the same row.
OutputRange OutputRangeOf(const Real* y, SampleIndex n) {
  // Four lanes of each, kept apart until the end: two vector registers each, which the compiler
  // holds in registers and updates independently of one another.
  constexpr std::size_t kLanes = 4;
  std::array<double, kLanes> least;
  std::array<double, kLanes> greatest;
  least.fill(y[0].Value());
  greatest.fill(y[0].Value());
  SampleIndex i = 0;
  for (; i + static_cast<SampleIndex>(kLanes) <= n; i += static_cast<SampleIndex>(kLanes)) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const double v = y[i + static_cast<SampleIndex>(lane)].Value();
      least[lane] = v < least[lane] ? v : least[lane];
      greatest[lane] = v > greatest[lane] ? v : greatest[lane];
    }
  }
  for (; i < n; ++i) {
    const double v = y[i].Value();
    least[0] = v < least[0] ? v : least[0];
    greatest[0] = v > greatest[0] ? v : greatest[0];
  }
  for (std::size_t lane = 1; lane < kLanes; ++lane) {
    least[0] = least[lane] < least[0] ? least[lane] : least[0];
    greatest[0] = greatest[lane] > greatest[0] ? greatest[lane] : greatest[0];
  }
  return {least[0], greatest[0]};
}
