// A model's table: the initial values it sets, the keys it routes to its rows' changes, the
// parameters it lists, and how --help writes its rows.
#include "workbench/model_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "workbench/help.h"

namespace {

Real gain;
Real delay;
Real follower;  // kept at -delay by delay's row, as XOff follows XOn
Real limit;

Real PlusOne(Real value) {
  return value + Real(1.0);
}

// The rows differ on purpose: Gain has keys but no unit, Limit has neither keys nor a getter, and
// Delay has a unit and a setter with a side effect. The tests index the rows by position, so their
// order matters.
constexpr ModelParameterRow kRows[] = {
    {.name = "Gain",
     .initial = 0.8,
     .downKey = crt::kF1,
     .upKey = crt::kF2,
     .keyHelp = "halve / double Gain",
     .get = [] { return gain; },
     .set = [](Real value) { gain = value; },
     .down = Halve,
     .up = Double},
    {.name = "Limit", .initial = 10.0, .note = "(fixed)", .set = [](Real value) { limit = value; }},
    {.name = "Delay",
     .unit = "s",
     .initial = 1.0 / 3.0,
     .downKey = crt::kF9,
     .upKey = crt::kF10,
     .keyHelp = "halve / add 1 to Delay",
     .get = [] { return delay; },
     .set =
         [](Real value) {
           // Key changes have to pass through this setter, or follower would keep its old value:
           // after F10, delay goes from 1/3 to 4/3 and follower to -4/3.
           delay = value;
           follower = -value;
         },
     .down = Halve,
     .up = PlusOne},
};
constexpr ModelTable kTable{"demo_loop", kRows};

class ModelTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 99 is no row's initial value, so a parameter that SetInitialValues missed would stand out.
    gain = delay = follower = limit = Real(99.0);
    SetInitialValues(kTable);
  }
};

TEST_F(ModelTableTest, SetsEveryParameterToItsInitialValue) {
  EXPECT_EQ(gain.Value(), 0.8);
  EXPECT_EQ(limit.Value(), 10.0);
  EXPECT_EQ(delay.Value(), 1.0 / 3.0);
  EXPECT_EQ(follower.Value(), -1.0 / 3.0);
}

TEST_F(ModelTableTest, RoutesEachFunctionKeyToItsRowsChange) {
  struct Case {
    std::vector<std::uint8_t> keys;
    double gain;
    double delay;
  };
  const Case cases[] = {
      {{crt::kF1}, 0.4, 1.0 / 3.0},
      {{crt::kF2, crt::kF2}, 3.2, 1.0 / 3.0},
      {{crt::kF9}, 0.8, 1.0 / 6.0},
      {{crt::kF10}, 0.8, 1.0 / 3.0 + 1.0},
      // Keys of no row change nothing, 0 (the key of the rows without keys) included.
      {{0, crt::kF3, crt::kF8, 72, 80}, 0.8, 1.0 / 3.0},
  };
  for (const Case& c : cases) {
    // The cases share the globals, so each reloads the table; otherwise the second would start
    // from 0.4 and end at 1.6 instead of 3.2.
    SetInitialValues(kTable);
    for (std::uint8_t key : c.keys) ApplyFunctionKey(kTable, key);
    // The first key identifies the failing case; without the cast, a uint8_t would print as a
    // character.
    EXPECT_EQ(gain.Value(), c.gain) << int(c.keys[0]);
    EXPECT_EQ(delay.Value(), c.delay) << int(c.keys[0]);
    // The values that follow a parameter follow it through its keys too
    EXPECT_EQ(follower.Value(), -c.delay) << int(c.keys[0]);
    EXPECT_EQ(limit.Value(), 10.0);
  }
}

TEST_F(ModelTableTest, ListsTheParametersWithKeysAndTheirCurrentValues) {
  // Doubling Gain to 1.6 first tells current values apart from the initial 0.8.
  ApplyFunctionKey(kTable, crt::kF2);
  const std::vector<pc::ModelParameter> values = KeyedParameterValues(kTable);
  // Limit has no keys and is left out. A wrong size stops the test here, before values[1] is read.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].name, "Gain");
  EXPECT_EQ(values[0].value, 1.6);
  EXPECT_EQ(values[0].unit, "");
  EXPECT_EQ(values[1].name, "Delay");
  EXPECT_EQ(values[1].value, 1.0 / 3.0);
  EXPECT_EQ(values[1].unit, "s");
}

TEST(ModelTableText, NamesTheKeysAndWritesTheInitialValuesToSixDigits) {
  EXPECT_EQ(FunctionKeyPair(kRows[0]), "F1 / F2");
  EXPECT_EQ(FunctionKeyPair(kRows[2]), "F9 / F10");
  // Trailing zeros are dropped, so 10.0 reads as 10, and the unit or note follows after a space.
  EXPECT_EQ(InitialValueText(kRows[0]), "0.8");
  EXPECT_EQ(InitialValueText(kRows[1]), "10 (fixed)");
  EXPECT_EQ(InitialValueText(kRows[2]), "0.333333 s");
}

TEST(ModelTableText, HelpListsTheKeysOfTheRowsThenEveryRowsInitialValue) {
  const std::string help = SimulatorHelp(kTable);
  const std::string expected =
      "  Up / Down        double / halve the amplitude factor\n"
      "  F1 / F2          halve / double Gain\n"
      "  F9 / F10         halve / add 1 to Delay\n"
      "  e, E, Ctrl-C     end the program\n"
      "Model defaults:\n"
      "  Gain             0.8\n"
      "  Limit            10 (fixed)\n"
      "  Delay            0.333333 s\n";
  // Only the end of the help is compared, so the text ahead of it is free to change. The size
  // check comes first because the unsigned subtraction below would wrap on a shorter help and make
  // substr throw.
  ASSERT_GE(help.size(), expected.size());
  EXPECT_EQ(help.substr(help.size() - expected.size()), expected);
}

}  // namespace
