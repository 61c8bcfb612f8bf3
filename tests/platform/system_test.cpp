// Runtime conventions: checked reals, rounding, number formatting, runtime error texts.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "platform/real.h"
#include "tests/support/test_host.h"

namespace {

using sys::Real;
using testing_support::ExpectTermination;

int RuntimeErrorOf(void (*body)()) {
  const sys::Termination t = ExpectTermination(body);
  EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError);
  return t.exitCode;
}

TEST(Real, DivisionByZeroIsError200EvenForZeroByZero) {
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(1.0) / Real(0.0)); }), 200);
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(0.0) / Real(0.0)); }), 200);
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(-3.0) / Real(-0.0)); }), 200);
}

TEST(Real, OverflowIsError205AndUnderflowBecomesZero) {
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(DBL_MAX) * Real(2.0)); }), 205);
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(DBL_MAX) + Real(DBL_MAX)); }), 205);
  EXPECT_EQ(RuntimeErrorOf([] { (void)(Real(1e300) / Real(1e-300)); }), 205);
  Real tiny = Real(DBL_MIN) / Real(4.0);
  EXPECT_EQ(tiny.Value(), 0.0);
  Real halving = 1.0;
  for (int i = 0; i < 2000; ++i) halving = halving / Real(2.0);
  EXPECT_EQ(halving.Value(), 0.0);
  // and ordinary arithmetic keeps its exact IEEE results.
  EXPECT_EQ((Real(0.1) + Real(0.2)).Value(), 0.1 + 0.2);
  EXPECT_EQ((Real(1.0) / Real(3.0)).Value(), 1.0 / 3.0);
}

TEST(Round, HalvesAwayFromZeroWithin32Bits) {
  struct Case {
    double in;
    std::int32_t out;
  };
  const Case cases[] = {{0.5, 1},
                        {-0.5, -1},
                        {1.5, 2},
                        {2.5, 3},
                        {-2.5, -3},
                        {0.49999999999999994, 0},
                        {2147483647.4, 2147483647},
                        {-2147483647.4, -2147483647},
                        {1e-300, 0}};
  for (const Case& c : cases) EXPECT_EQ(sys::Round(c.in), c.out) << c.in;
}

TEST(Round, MagnitudeRoundingTo2Pow31IsError207) {
  for (double v : {2147483647.5, -2147483647.5, 2147483648.0, -2147483648.0, 1e300, -1e300,
                   HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    const sys::Termination t = ExpectTermination([v] { (void)sys::Round(v); });
    EXPECT_EQ(t.exitCode, 207) << v;
  }
}

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheExactValue) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {{0.125, 0, 2, "0.13"},
                        {-0.125, 0, 2, "-0.13"},
                        {0.5, 5, 3, "0.500"},
                        {9.999, 4, 2, "10.00"},
                        {1000, 3, 1, "1000.0"},
                        {4, 4, 1, " 4.0"},
                        {12, 4, 1, "12.0"},
                        {3, 3, 0, "  3"},
                        {120, 3, 0, "120"},
                        {2.5, 1, 0, "3"},
                        {-1, 3, 1, "-1.0"},
                        {1.0 / 3.0, 1, 0, "0"},
                        {0.005, 4, 2, "0.01"},
                        {0.015, 4, 2, "0.01"},  // 0.015 lies just below the half
                        {1e20, 0, 0, "100000000000000000000"},
                        {0.0, 4, 2, "0.00"},
                        {99.95, 0, 1, "100.0"},
                        // a negative value keeps its sign when it rounds to zero; zero has none
                        {-0.04, 4, 1, "-0.0"},
                        {-0.4, 0, 0, "-0"},
                        {-0.0, 4, 1, " 0.0"},
                        {-1e-300, 0, 2, "-0.00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(sys::FormatFixed(c.value, c.width, c.decimals), c.text) << c.value;
  }
}

TEST(FormatFixed, DecimalsBeyondTheExactExpansionAreZeros) {
  // Given 1.5, whose exact expansion ends at its first decimal, with 2000 decimals asked for
  const std::string text = sys::FormatFixed(1.5, 0, 2000);
  // Then the text is "1.5" and zeros up to the 2000th decimal
  EXPECT_EQ(text, "1.5" + std::string(1999, '0'));
  // And the smallest positive double still rounds exactly at its last digit
  const std::string tiny = sys::FormatFixed(4.9406564584124654e-324, 0, 1100);
  EXPECT_EQ(tiny.substr(0, 2 + 323), "0." + std::string(323, '0'));
  EXPECT_EQ(tiny.substr(2 + 323, 4), "4940");
  EXPECT_EQ(tiny.size(), 2u + 1100u);
}

TEST(FormatFixed, ValuesThatNoRealHoldsGiveAPlainWord) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{HUGE_VAL, "  INF"}, {-HUGE_VAL, " -INF"}, {std::nan(""), "  NAN"}};
  for (const Case& c : cases) EXPECT_EQ(sys::FormatFixed(c.value, 5, 2), c.text) << c.value;
}

TEST(RunError, MessageNamesNumberAndFourHexDigitGroups) {
  const sys::Termination t = ExpectTermination([] { sys::RunError(106); });
  EXPECT_EQ(t.exitCode, 106);
  EXPECT_TRUE(std::regex_match(t.consoleMessage,
                               std::regex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
      << t.consoleMessage;
  // The same place gives the same text every time.
  auto again = [] { sys::RunError(106, sys::CodeLocation{0x1234, 0x00AB}); };
  EXPECT_EQ(ExpectTermination(again).consoleMessage, "Runtime error 106 at 1234:00AB.");
}

TEST(RunError, AFaultNamesThePlaceOfTheStatementThatComputedIt) {
  // Given faults of every checked operation, each raised by a statement of its own line
  struct Case {
    void (*fault)();
    int line;
    int code;
  };
  const Case cases[] = {
      {[] { (void)(Real(1.0) / Real(0.0)); }, __LINE__, 200},
      {[] { (void)(Real(2.0) / 0.0); }, __LINE__, 200},
      {[] { (void)(Real(DBL_MAX) * Real(2.0)); }, __LINE__, 205},
      {[] { (void)(Real(DBL_MAX) + DBL_MAX); }, __LINE__, 205},
      {[] { (void)(-DBL_MAX - Real(DBL_MAX)); }, __LINE__, 205},
      {[] { (void)(Real(1e300) / Real(1e-300)); }, __LINE__, 205},
      {[] { (void)(Real(1.0) /= 0.0); }, __LINE__, 200},
      {[] { (void)(Real(DBL_MAX) *= Real(4.0)); }, __LINE__, 205},
      {[] { (void)sys::Round(Real(3e9)); }, __LINE__, 207},
  };
  std::set<std::string> messages;
  for (const Case& c : cases) {
    const sys::Termination t = ExpectTermination(c.fault);
    // Then the message names this file and the statement's line, not a place inside the type
    EXPECT_EQ(t.exitCode, c.code) << c.line;
    EXPECT_EQ(t.consoleMessage,
              sys::RunErrorMessage(c.code, sys::CodeLocation::Here(__builtin_FILE(), c.line)));
    messages.insert(t.consoleMessage);
  }
  // And no two statements share a message
  EXPECT_EQ(messages.size(), std::size(cases));
}

}  // namespace
