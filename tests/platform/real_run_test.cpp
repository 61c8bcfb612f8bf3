// The checked real's operations for per-run loops against Real's own operators: the same bits
// for every result, false exactly where Real ends the program, and no subnormal product formed
// for inputs whose product surely falls below the normal range.
#include "platform/real_run.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/real.h"

namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Expected {
  bool ends = false;  // Real's operator ends the program
  double value = 0.0;
};

template <typename Operation>
Expected ByReal(Operation operation) {
  try {
    return {false, operation().Value()};
  } catch (const sys::Termination&) {
    return {true, 0.0};
  }
}

// Inputs around the edges of a factor's ranges, and spread over all exponents.
std::vector<double> InputsFor(double c, std::mt19937_64& random) {
  std::vector<double> inputs = {0.0,  -0.0,    DBL_MIN,  -DBL_MIN,     1.0,
                                -1.0, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, 3 * DBL_TRUE_MIN};
  const double magnitude = std::fabs(c);
  for (double edge : {DBL_MIN / magnitude, DBL_MAX / magnitude}) {
    if (!std::isfinite(edge) || edge == 0.0) continue;
    double below = edge;
    double above = edge;
    for (int step = 0; step < 64; ++step) {
      inputs.push_back(below);
      inputs.push_back(-above);
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
    }
  }
  for (int i = 0; i < 2000; ++i) {
    double x = 0.0;
    const std::uint64_t bits = random();
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) inputs.push_back(x);
  }
  return inputs;
}

TEST(Factor, GivesRealsProductForEveryInput) {
  std::mt19937_64 random(15);
  // Given factors below, at and above 1, near both ends of the range, subnormal and zero
  const double factors[] = {0.1,           0.5,   1.0 / 3.0, std::sqrt(0.5), 1.0,  1.5,   3.0,
                            1e-300,        1e300, DBL_MIN,   0x1p1023,       -0.1, -7.25, 0x1p-1060,
                            -DBL_TRUE_MIN, 0.0,   -0.0,      0.999999999};
  int roundedUpToTheSmallestNormal = 0;
  for (double c : factors) {
    const sys::Factor factor(c);
    for (double x : InputsFor(c, random)) {
      // When x is multiplied by the factor and by Real's operator*
      const Expected expected = ByReal([&] { return sys::Real(x) * sys::Real(c); });
      double r = 1.0;
      const bool valid = factor.Times(x, r);
      // Then both end the program for the same inputs, and agree on every bit otherwise
      ASSERT_EQ(valid, !expected.ends) << c << " * " << x;
      if (!valid) continue;
      ASSERT_EQ(Bits(r), Bits(expected.value)) << std::hexfloat << c << " * " << x;
      // (counting the products whose exact value is below DBL_MIN but rounds to it)
      if (std::fabs(r) == DBL_MIN && std::fabs(x * 0x1p100 * c) < DBL_MIN * 0x1p100) {
        ++roundedUpToTheSmallestNormal;
      }
    }
  }
  EXPECT_GT(roundedUpToTheSmallestNormal, 0);
}

TEST(Factor, ProductsThatRoundToTheSmallestNormalKeepIt) {
  // Given an exact product half a unit below DBL_MIN in the subnormal grid (a tie, which rounds
  // to the even DBL_MIN) and one a little above that tie; flushing tiny results to zero in the
  // hardware would give 0 for both
  const double tie = 0x1.fffffffffffffp-1022;  // 0.5 * tie = DBL_MIN - 2^-1075
  double r = 0.0;
  ASSERT_TRUE(sys::Factor(0.5).Times(tie, r));
  EXPECT_EQ(r, DBL_MIN);
  ASSERT_TRUE(sys::Factor(0.5).Times(-tie, r));
  EXPECT_EQ(r, -DBL_MIN);
  // and the next value below the tie's input gives a product that rounds below the range: 0
  ASSERT_TRUE(sys::Factor(0.5).Times(std::nextafter(tie, 0.0), r));
  EXPECT_EQ(Bits(r), Bits(0.0));
}

TEST(Factor, FormsNoSubnormalProductForInputsFarBelowTheRange) {
  // Given the factor 0.1 and inputs whose products lie far below DBL_MIN, as in a response
  // that has settled near the smallest normal value
  const sys::Factor factor(0.1);
  for (volatile double x : {1e-308, -2e-308, DBL_MIN, 0.0}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    double r = 1.0;
    // When they are multiplied
    ASSERT_TRUE(factor.Times(x, r));
    // Then the product is +0, and no operation has produced a tiny result
    EXPECT_EQ(Bits(r), Bits(0.0));
    EXPECT_FALSE(std::fetestexcept(FE_UNDERFLOW)) << x;
  }
}

TEST(CheckedOperations, GiveRealsResultsAndFailWhereRealEndsTheProgram) {
  struct Pair {
    double a, b;
  };
  const Pair pairs[] = {
      {1.0, 2.0},         {DBL_MIN, -DBL_MIN}, {-0.0, 0.0},          {-0.0, -0.0},
      {DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}, {DBL_MIN, 0x1p-1030}, {0x1.8p-1022, -DBL_MIN},
      {1.0, 0.0},         {0.0, 0.0},          {1e300, 1e-300},      {1e-300, 1e300},
      {-1.0, 3.0},        {DBL_MIN, 0.5},      {5.0, -0.0},          {0x1p-1000, 0x1p-100},
  };
  for (const Pair& p : pairs) {
    const sys::Real a(p.a);
    const sys::Real b(p.b);
    const auto check = [&p](const char* name, Expected expected, bool valid, double r) {
      EXPECT_EQ(valid, !expected.ends) << name << " " << p.a << ", " << p.b;
      if (valid && !expected.ends) {
        EXPECT_EQ(Bits(r), Bits(expected.value)) << name << " " << p.a << ", " << p.b;
      }
    };
    double r = 0.0;
    bool valid = sys::CheckedSum(p.a, p.b, r);
    check("sum", ByReal([&] { return a + b; }), valid, r);
    valid = sys::CheckedDifference(p.a, p.b, r);
    check("difference", ByReal([&] { return a - b; }), valid, r);
    valid = sys::CheckedProduct(p.a, p.b, r);
    check("product", ByReal([&] { return a * b; }), valid, r);
    valid = sys::CheckedQuotient(p.a, p.b, r);
    check("quotient", ByReal([&] { return a / b; }), valid, r);
  }
}

}  // namespace
