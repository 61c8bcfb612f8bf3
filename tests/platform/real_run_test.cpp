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
#include <functional>
#include <random>
#include <string>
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

TEST(CheckedRound, GivesRoundsIntegerAndFailsWhereRoundEndsTheProgram) {
  // Given halves, values around the edges of the 32-bit range and of the inline case, and
  // values that are no number or infinite
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           1.5,
                           -2.5,
                           0.49999999999999994,
                           2147483646.5,
                           -2147483646.5,
                           2147483647.0,
                           -2147483647.0,
                           2147483647.49,
                           2147483647.5,
                           -2147483648.0,
                           -2147483648.5,
                           4e9,
                           -1e300,
                           NAN,
                           INFINITY,
                           -INFINITY,
                           DBL_TRUE_MIN,
                           123456.75};
  for (double value : values) {
    // When it is rounded by both
    const sys::Termination* ended = nullptr;
    std::int32_t expected = 0;
    sys::Termination end;
    try {
      expected = sys::Round(value);
    } catch (const sys::Termination& t) {
      end = t;
      ended = &end;
    }
    std::int32_t r = 7;
    const bool valid = sys::CheckedRound(value, r);
    // Then both fail for the same values and agree otherwise
    EXPECT_EQ(valid, ended == nullptr) << value;
    if (valid && !ended) {
      EXPECT_EQ(r, expected) << value;
    }
  }
}

// Stepping's and Running's operations on `a` and `b`, by name.
struct FlavourCase {
  const char* name;
  bool (*stepping)(double, double, double&);
  bool (*running)(double, double, double&);
};

TEST(ArithmeticFlavours, RunningFailsExactlyWhereSteppingEndsTheProgramAndBothGiveTheSameBits) {
  const FlavourCase cases[] = {
      {"sum", [](double a, double b, double& r) { return sys::Stepping::Sum(a, b, r); },
       sys::Running::Sum},
      {"difference",
       [](double a, double b, double& r) { return sys::Stepping::Difference(a, b, r); },
       sys::Running::Difference},
      {"product", [](double a, double b, double& r) { return sys::Stepping::Product(a, b, r); },
       sys::Running::Product},
      {"quotient", [](double a, double b, double& r) { return sys::Stepping::Quotient(a, b, r); },
       sys::Running::Quotient},
      {"times a factor of a",
       [](double a, double b, double& r) { return sys::Stepping::Times(sys::Factor(a), b, r); },
       [](double a, double b, double& r) { return sys::Running::Times(sys::Factor(a), b, r); }},
  };
  const double operands[] = {0.0,     -0.0,    1.0,  -3.0,   1e300, -1e300,
                             DBL_MIN, DBL_MAX, 0.25, 1e-300, 7.5,   0x1p-1030};
  int ended = 0;
  for (const FlavourCase& c : cases) {
    for (double a : operands) {
      for (double b : operands) {
        // Given an operation of both flavours on a and b
        double stepped = 1.0;
        bool steppingEnded = false;
        try {
          EXPECT_TRUE(c.stepping(a, b, stepped));
        } catch (const sys::Termination&) {
          steppingEnded = true;
          ++ended;
        }
        double ran = 2.0;
        const bool valid = c.running(a, b, ran);
        // Then Running fails where Stepping ends the program, and agrees on every bit otherwise
        ASSERT_EQ(valid, !steppingEnded) << c.name << " " << a << ", " << b;
        if (valid) {
          ASSERT_EQ(Bits(ran), Bits(stepped)) << c.name << " " << a << ", " << b;
        }
      }
    }
  }
  EXPECT_GT(ended, 0);
}

TEST(ArithmeticFlavours, SteppingNamesThePlaceOfTheStatementThatCallsIt) {
  // Given two overflowing sums on different lines
  const auto first = [] {
    double r = 0.0;
    (void)sys::Stepping::Sum(DBL_MAX, DBL_MAX, r);
  };
  const auto second = [] {
    double r = 0.0;
    (void)sys::Stepping::Sum(DBL_MAX, DBL_MAX, r);
  };
  std::string messages[2];
  int i = 0;
  for (const auto& sum : {std::function<void()>(first), std::function<void()>(second)}) {
    try {
      sum();
    } catch (const sys::Termination& end) {
      EXPECT_EQ(end.exitCode, sys::kFloatingPointOverflow);
      messages[i] = end.consoleMessage;
    }
    ++i;
  }
  // Then each ends the program with runtime error 205 at its own line
  EXPECT_NE(messages[0], "");
  EXPECT_NE(messages[0], messages[1]);
}

}  // namespace
