#include "workbench/output_range.h"

#include <array>
#include <cstddef>

// Built with the compiler told that no value here is infinite or not a number and that the sign
// of a zero does not count (workbench/CMakeLists.txt): then the loop below compiles to vector
// minimum and maximum instructions. The outputs of a model are finite, and -0 and +0 give the
// plotter the same row.
#ifdef __wasm_simd128__
#include <wasm_simd128.h>

// The page's build: the compiler does not vectorise the loop below for WebAssembly by itself,
// so it is written with the vector instructions, two values a lane pair, four pairs at a time.
// wasm_f64x2_pmin(a, b) is b < a ? b : a and wasm_f64x2_pmax(a, b) is a < b ? b : a, the
// comparisons of the plain loop exactly.
OutputRange OutputRangeOf(const Real* y, SampleIndex n) {
  // Two reals side by side are two doubles, read as one vector.
  static_assert(sizeof(Real) == sizeof(double));
  v128_t least[4];
  v128_t greatest[4];
  for (int lane = 0; lane < 4; ++lane)
    least[lane] = greatest[lane] = wasm_f64x2_splat(y[0].Value());
  SampleIndex i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int lane = 0; lane < 4; ++lane) {
      const v128_t v = wasm_v128_load(y + i + 2 * lane);
      least[lane] = wasm_f64x2_pmin(least[lane], v);
      greatest[lane] = wasm_f64x2_pmax(greatest[lane], v);
    }
  }
  for (int lane = 1; lane < 4; ++lane) {
    least[0] = wasm_f64x2_pmin(least[0], least[lane]);
    greatest[0] = wasm_f64x2_pmax(greatest[0], greatest[lane]);
  }
  double low = wasm_f64x2_extract_lane(least[0], 0);
  double high = wasm_f64x2_extract_lane(greatest[0], 0);
  const double low1 = wasm_f64x2_extract_lane(least[0], 1);
  const double high1 = wasm_f64x2_extract_lane(greatest[0], 1);
  low = low1 < low ? low1 : low;
  high = high1 > high ? high1 : high;
  for (; i < n; ++i) {
    const double v = y[i].Value();
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  return {low, high};
}

// Eight values a step, compared in four lane pairs at once; the step that holds the value is
// then searched one by one.
SampleIndex FirstIndexOf(const Real* y, SampleIndex n, double value) {
  const v128_t wanted = wasm_f64x2_splat(value);
  SampleIndex i = 0;
  for (; i + 8 <= n; i += 8) {
    const v128_t a = wasm_f64x2_eq(wasm_v128_load(y + i), wanted);
    const v128_t b = wasm_f64x2_eq(wasm_v128_load(y + i + 2), wanted);
    const v128_t c = wasm_f64x2_eq(wasm_v128_load(y + i + 4), wanted);
    const v128_t d = wasm_f64x2_eq(wasm_v128_load(y + i + 6), wanted);
    if (wasm_v128_any_true(wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c, d)))) break;
  }
  for (; i < n; ++i) {
    if (y[i].Value() == value) return i;
  }
  return n;
}
#else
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

SampleIndex FirstIndexOf(const Real* y, SampleIndex n, double value) {
  SampleIndex i = 0;
  while (i < n && y[i].Value() != value) ++i;
  return i;
}
#endif
