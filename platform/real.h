// The programs' real type: a double whose arithmetic ends the program the same way on every
// host, without relying on floating-point traps. Division by zero (0/0 included) is runtime
// error 200; a result that overflows is runtime error 205; a result below the normal range
// becomes 0. A fault names the place of the program's statement that computed it.
#pragma once

#include <cfloat>
#include <cmath>

#include "platform/system.h"

namespace sys {

class Real;

// The right-hand operand of a checked operation, with the place of the statement that uses it:
// the conversion to it happens in the program's own expression, so a fault reports where that
// statement stands, not a place inside the operator.
struct Operand {
  double value;
  CodeLocation where;
  Operand(Real r, CodeLocation w = CodeLocation::Here());  // NOLINT: converts implicitly
  Operand(double v, CodeLocation w = CodeLocation::Here()) : value(v), where(w) {}  // NOLINT
};

class Real {
 public:
  constexpr Real() = default;
  constexpr Real(double v) : v_(v) {}  // NOLINT: reals mix freely with literals

  constexpr double Value() const { return v_; }
  explicit constexpr operator double() const { return v_; }

  friend Real operator+(Real a, Operand b) { return Checked(a.v_ + b.value, b.where); }
  friend Real operator-(Real a, Operand b) { return Checked(a.v_ - b.value, b.where); }
  friend Real operator*(Real a, Operand b) { return Checked(a.v_ * b.value, b.where); }
  friend Real operator/(Real a, Operand b) {
    if (b.value == 0.0) [[unlikely]]
      RunError(kDivisionByZero, b.where);
    return Checked(a.v_ / b.value, b.where);
  }
  friend constexpr Real operator-(Real a) { return Real(-a.v_); }

  Real& operator+=(Operand b) { return *this = *this + b; }
  Real& operator-=(Operand b) { return *this = *this - b; }
  Real& operator*=(Operand b) { return *this = *this * b; }
  Real& operator/=(Operand b) { return *this = *this / b; }

  friend constexpr bool operator==(Real a, Real b) { return a.v_ == b.v_; }
  friend constexpr auto operator<=>(Real a, Real b) { return a.v_ <=> b.v_; }

 private:
  // A normal result passes unchanged (0 comes out as +0, as from the underflow); the tests are
  // branches beside the value's path, so that they stay off the dependency chain of a
  // computation.
  static Real Checked(double r, CodeLocation where) {
    const double magnitude = std::fabs(r);
    if (!(magnitude >= DBL_MIN && magnitude <= DBL_MAX)) [[unlikely]]
      return r == 0.0 ? Real(0.0) : OutOfRange(r, where);
    return Real(r);
  }
  // Overflow is runtime error 205; a result below the normal range becomes 0.
  [[gnu::noinline, gnu::cold]] static Real OutOfRange(double r, CodeLocation where) {
    if (!std::isfinite(r)) RunError(kFloatingPointOverflow, where);
    return Real(0.0);
  }

  double v_ = 0.0;
};

inline Operand::Operand(Real r, CodeLocation w) : value(r.Value()), where(w) {}

inline std::int32_t Round(Real value, CodeLocation where = CodeLocation::Here()) {
  return Round(value.Value(), where);
}

}  // namespace sys
