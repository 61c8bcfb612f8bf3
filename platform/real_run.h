// The checked real's arithmetic for a loop that steps many samples with its state in locals
// (a model's ModelRun). Each operation gives exactly the result of Real's operator, bit for
// bit: a result below the normal range becomes +0, and so does an exact zero of either sign.
// Where Real's operator would end the program (a division by zero, an overflow), the operation
// returns false instead: the loop then stops before that sample and leaves it to the checked
// per-sample code, which raises the error at its own statement.
//
// Stepping and Running (at the end) carry the same operations in the two forms, so that one
// piece of arithmetic, written once as a template over them, serves both the per-sample code
// and the loop.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/real.h"

namespace sys {

// r := Real's result of a value just computed by the hardware; false for an overflow.
[[nodiscard]] inline bool CheckedResult(double value, double& r) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= DBL_MIN && magnitude <= DBL_MAX)) [[unlikely]] {
    if (!(magnitude < DBL_MIN)) return false;  // infinite (or not a number)
    r = 0.0;
    return true;
  }
  r = value;
  return true;
}

[[nodiscard]] inline bool CheckedSum(double a, double b, double& r) {
  return CheckedResult(a + b, r);
}
[[nodiscard]] inline bool CheckedDifference(double a, double b, double& r) {
  return CheckedResult(a - b, r);
}
[[nodiscard]] inline bool CheckedProduct(double a, double b, double& r) {
  return CheckedResult(a * b, r);
}
[[nodiscard]] inline bool CheckedQuotient(double a, double b, double& r) {
  if (b == 0.0) return false;
  return CheckedResult(a / b, r);
}

// r := the nearest integer to value, halves away from zero, as sys::Round gives it; false where
// sys::Round would end the program (a magnitude that rounds to 2^31 or more, or not a number).
[[nodiscard]] inline bool CheckedRound(double value, std::int32_t& r) {
  if (!(std::fabs(value) < 2147483647.0)) [[unlikely]] {
    const double rounded = std::round(value);  // halves away from zero
    if (!(std::fabs(rounded) < 2147483648.0)) return false;
    r = static_cast<std::int32_t>(rounded);
    return true;
  }
  const auto whole = static_cast<std::int32_t>(value);     // toward zero
  const double rest = value - static_cast<double>(whole);  // exact
  r = rest >= 0.5 ? whole + 1 : (rest <= -0.5 ? whole - 1 : whole);
  return true;
}

// Multiplication by a factor that stays the same for a whole run, exactly as Real's operator*
// gives it, that never forms a subnormal product: a product below the normal range costs the
// hardware a slow assist on many processors, and a loop settling towards 0 (an impulse
// response) would meet one at every sample. The factor's ranges of inputs are worked out once:
// inputs whose product is surely normal are multiplied at once, inputs whose product surely
// rounds below the smallest normal value give +0 without a product, and only the few in the
// narrow band between (or beyond the overflow bound) take the product and Real's test.
class Factor {
 public:
  Factor() = default;
  explicit Factor(double c) : c_(c) {
    const double magnitude = std::fabs(c);
    // Bounds a few units in the last place inside the exact ones: the quotients below are
    // correctly rounded, so each is off by at most half a unit from its exact value.
    constexpr double kInside = 0x1p-50;
    if (magnitude == 0.0) {
      normalFrom_ = INFINITY;  // every product is a zero
      zeroBelow_ = INFINITY;
    } else if (magnitude >= 1.0) {
      normalFrom_ = DBL_MIN;      // a normal input gives a normal product
      zeroBelow_ = DBL_TRUE_MIN;  // only 0 itself gives 0; subnormal inputs take the test
    } else {
      const double threshold = DBL_MIN / magnitude;  // normal: the magnitude is below 1
      normalFrom_ = threshold * (1.0 + kInside);
      zeroBelow_ = threshold * (1.0 - 2.0 * kInside);
    }
    normalTo_ = magnitude <= 1.0 ? DBL_MAX : (DBL_MAX / magnitude) * (1.0 - kInside);
  }

  double Value() const { return c_; }

  // r := c * x as Real gives it; false where Real's operator* would end the program.
  [[nodiscard]] bool Times(double x, double& r) const {
    const double magnitude = std::fabs(x);
    if (magnitude >= normalFrom_ && magnitude <= normalTo_) [[likely]] {
      r = c_ * x;
      return true;
    }
    if (magnitude < zeroBelow_) {
      r = 0.0;
      return true;
    }
    return CheckedProduct(c_, x, r);
  }

 private:
  double c_ = 0.0;
  double normalFrom_ = INFINITY;  // |x| from here up to normalTo_: c * x is a normal number
  double normalTo_ = 0.0;
  double zeroBelow_ = INFINITY;  // |x| below this: c * x rounds below the normal range
};

// The operations of one sample as the per-sample code runs them: each sets r to Real's result
// and returns true, or ends the program with Real's runtime error, named at the place of the
// statement that calls the operation.
struct Stepping {
  [[nodiscard]] static bool Sum(double a, double b, double& r,
                                CodeLocation where = CodeLocation::Here()) {
    r = (Real(a) + Operand(b, where)).Value();
    return true;
  }
  [[nodiscard]] static bool Difference(double a, double b, double& r,
                                       CodeLocation where = CodeLocation::Here()) {
    r = (Real(a) - Operand(b, where)).Value();
    return true;
  }
  [[nodiscard]] static bool Product(double a, double b, double& r,
                                    CodeLocation where = CodeLocation::Here()) {
    r = (Real(a) * Operand(b, where)).Value();
    return true;
  }
  [[nodiscard]] static bool Quotient(double a, double b, double& r,
                                     CodeLocation where = CodeLocation::Here()) {
    r = (Real(a) / Operand(b, where)).Value();
    return true;
  }
  [[nodiscard]] static bool Times(const Factor& factor, double x, double& r,
                                  CodeLocation where = CodeLocation::Here()) {
    return Product(factor.Value(), x, r, where);
  }
  [[nodiscard]] static bool Round(double value, std::int32_t& r,
                                  CodeLocation where = CodeLocation::Here()) {
    r = sys::Round(value, where);
    return true;
  }
};

// The same operations as a loop with its state in locals runs them: false where Stepping would
// end the program.
struct Running {
  [[nodiscard]] static bool Sum(double a, double b, double& r) { return CheckedSum(a, b, r); }
  [[nodiscard]] static bool Difference(double a, double b, double& r) {
    return CheckedDifference(a, b, r);
  }
  [[nodiscard]] static bool Product(double a, double b, double& r) {
    return CheckedProduct(a, b, r);
  }
  [[nodiscard]] static bool Quotient(double a, double b, double& r) {
    return CheckedQuotient(a, b, r);
  }
  [[nodiscard]] static bool Times(const Factor& factor, double x, double& r) {
    return factor.Times(x, r);
  }
  [[nodiscard]] static bool Round(double value, std::int32_t& r) { return CheckedRound(value, r); }
};

}  // namespace sys
