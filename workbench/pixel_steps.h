// The x positions of a run's samples for many samples at once. The plotter adds PixelStep to x
// at every sample, x(k + 1) = x(k) + PixelStep, rounded as each addition rounds; PixelSteps
// gives the x that many such additions reach, bit for bit, without making them one by one.
//
// Within one binade [2^e, 2^(e+1)) every x is a multiple of the unit u = 2^(e-52), and x + p
// rounds to the multiple of u nearest to it: x + P, with P the multiple of u nearest to p, the
// same for every x of the binade as long as x + p stays below 2^(e+1) (and p is not exactly
// halfway between two multiples, where the rounding to even would depend on x). So s additions
// from x give x + s P exactly, and x + s P is itself a multiple of u, computed without rounding.
// The additions that leave a binade, and those of a halfway p, are made one by one.
#pragma once

#include <algorithm>
#include <cmath>

#include "workbench/run_params.h"

class PixelSteps {
 public:
  // The step p, which is 0 or more and finite.
  explicit PixelSteps(double step) : step_(step) {}

  // Adds the step to x (at least 1) up to `most` times, stopping once x has reached `limit`;
  // returns the number of additions made.
  SampleIndex Advance(double& x, double limit, SampleIndex most) const {
    SampleIndex done = 0;
    while (done < most && x < limit) {
      int exponent = 0;
      std::frexp(x, &exponent);  // x in [2^(exponent - 1), 2^exponent)
      const double unit = std::ldexp(1.0, exponent - 53);
      const double binadeEnd = std::ldexp(1.0, exponent);
      const double units = step_ / unit;  // exact: a power of two
      const double whole = std::floor(units);
      const double rest = units - whole;  // exact
      if (rest == 0.5) {                  // halfway: the rounding depends on x
        x += step_;
        ++done;
        continue;
      }
      const double stride = (rest < 0.5 ? whole : whole + 1.0) * unit;  // P, exact
      if (stride == 0.0) return most;  // x + p rounds back to x for good
      // The additions that stay in the binade: x + s P < binadeEnd.
      const SampleIndex inBinade = std::min(most - done, StepsBelow(x, stride, binadeEnd));
      if (inBinade == 0) {
        x += step_;  // into the next binade
        ++done;
        continue;
      }
      if (x + static_cast<double>(inBinade) * stride < limit) {
        x += static_cast<double>(inBinade) * stride;
        done += inBinade;
        continue;
      }
      // limit is reached within them: the first s with x + s P >= limit.
      const SampleIndex reach = StepsBelow(x, stride, limit) + 1;
      x += static_cast<double>(reach) * stride;
      return done + reach;
    }
    return done;
  }

 private:
  // The largest s >= 0 with x + s stride < end (x < end, stride > 0; s stride exact while
  // x + s stride < 2 x).
  static SampleIndex StepsBelow(double x, double stride, double end) {
    if (!(x < end)) return 0;
    auto s = static_cast<SampleIndex>(std::floor((end - x) / stride));
    while (s > 0 && !(x + static_cast<double>(s) * stride < end)) --s;
    while (x + static_cast<double>(s + 1) * stride < end) ++s;
    return s;
  }

  double step_;
};
