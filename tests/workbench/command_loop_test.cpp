// The command loop: the status line while waiting, the busy mark after an accepted key, which
// keys are accepted, passed to the model or end the program, and which are ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph.h"
#include "tests/workbench/graphics_fixture.h"

namespace {

using testing_support::Picture;

Picture StatusLine(bool busy) {
  Picture p;
  testing_support::AddStatusLine(p, busy);
  return p;
}
Picture WaitingStatusLine() {
  return StatusLine(false);
}
Picture BusyStatusLine() {
  return StatusLine(true);
}

class CommandLoopTest : public testing_support::GraphicsTest {
 protected:
  bool quit = false;
};

TEST_F(CommandLoopTest, ShowsTheStatusLineWhileWaitingAndTheBusyMarkAfterAKey) {
  // Given a plot on the screen and the F1 key to come
  graph::Line(0, 100, 639, 100);
  host.Extended(59);
  // When the command loop runs
  CommandLoop(quit);
  // Then while it waited the status line ended in "Eingabe:", exactly in x 560..623
  ASSERT_EQ(host.screensAtWaits.size(), 1u);
  const Picture& waiting = host.screensAtWaits[0];
  EXPECT_EQ(waiting.Difference(WaitingStatusLine(), 0, 181, 639, 199), "");
  Picture eingabe;
  eingabe.Text(560, 199, "Eingabe:");
  EXPECT_EQ(waiting.Difference(eingabe, 560, 191, 639, 199), "");
  // And after the key it ends in "- BUSY -" at the same place, the plot untouched
  EXPECT_EQ(Screen().Difference(BusyStatusLine(), 0, 181, 639, 199), "");
  EXPECT_TRUE(Lit(300, 100));
  EXPECT_FALSE(quit);
}

TEST_F(CommandLoopTest, TheNextCallRemovesTheBusyMark) {
  // Given a first accepted key, and a second one for the next call
  host.Extended(72);
  host.Extended(80);
  CommandLoop(quit);
  // When the loop runs again
  CommandLoop(quit);
  // Then while it waited the busy mark was gone and "Eingabe:" stood alone in its place
  ASSERT_EQ(host.screensAtWaits.size(), 2u);
  EXPECT_EQ(host.screensAtWaits[1].Difference(WaitingStatusLine(), 0, 181, 639, 199), "");
}

TEST_F(CommandLoopTest, ReturnsWithThePlotAreaAsViewport) {
  // Given an accepted key, when the loop has returned
  host.Extended(59);
  CommandLoop(quit);
  // Then drawing is clipped to the plot area again, with its origin at the top left
  graph::Line(0, 180, 639, 180);
  graph::Line(0, 181, 639, 181);
  EXPECT_TRUE(Lit(0, 180));
  EXPECT_TRUE(Lit(639, 180));
  EXPECT_FALSE(Lit(0, 181));
  EXPECT_EQ(Screen().Difference(BusyStatusLine(), 0, 191, 639, 199), "");
}

struct KeyCase {
  std::string name;
  std::vector<pc::KeyStroke> keys;
  std::vector<std::uint8_t> modelKeys;  // passed to the model
  bool quit;
  int waits;  // key reads that had to wait: one per key until the accepted one
};

class CommandLoopKeyTest : public CommandLoopTest, public ::testing::WithParamInterface<KeyCase> {};

pc::KeyStroke Plain(char c) {
  return pc::KeyStroke::Char(static_cast<std::uint8_t>(c));
}
pc::KeyStroke Ext(std::uint8_t scan) {
  return pc::KeyStroke::Extended(scan);
}

TEST_P(CommandLoopKeyTest, AcceptsArrowsFunctionKeysAndTheEndKeys) {
  // Given the keys, with one more afterwards that must stay unread
  for (const pc::KeyStroke& k : GetParam().keys) host.keys.push_back(k);
  host.keys.push_back(Ext(60));
  // When the command loop runs
  CommandLoop(quit);
  // Then it returned at the accepted key and passed on the expected codes
  EXPECT_EQ(fake_model::record.keys, GetParam().modelKeys);
  EXPECT_EQ(quit, GetParam().quit);
  EXPECT_EQ(host.blockingWaits, GetParam().waits);
  EXPECT_EQ(host.keys.size(), 1u);
  // And the busy mark stands in the status line
  EXPECT_EQ(Screen().Difference(BusyStatusLine(), 0, 191, 639, 199), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommandLoopKeyTest,
    ::testing::Values(
        KeyCase{"UpGoesToTheModelToo", {Ext(72)}, {72}, false, 1},
        KeyCase{"Down", {Ext(80)}, {80}, false, 1}, KeyCase{"Left", {Ext(75)}, {75}, false, 1},
        KeyCase{"Right", {Ext(77)}, {77}, false, 1}, KeyCase{"F1", {Ext(59)}, {59}, false, 1},
        KeyCase{"F10", {Ext(68)}, {68}, false, 1}, KeyCase{"LowerE", {Plain('e')}, {}, true, 1},
        KeyCase{"UpperE", {Plain('E')}, {}, true, 1},
        KeyCase{"CtrlC", {Plain('\x03')}, {}, true, 1},
        KeyCase{"PlainKeysAreIgnored",
                {Plain('\r'), Plain('\x1b'), Plain('a'), Plain('1'), Plain(' '), Plain('e')},
                {},
                true,
                6},
        KeyCase{"OtherExtendedKeysAreIgnored",
                {Ext(71), Ext(73), Ext(45), Ext(133), Ext(83), Ext(61)},
                {61},
                false,
                6}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return p.param.name; });

TEST_F(CommandLoopTest, ArrowKeysChangeTheViewBeforeTheModelSeesThem) {
  // Given T = 0.5 and 10 s, when Left is accepted
  host.Extended(75);
  CommandLoop(quit);
  // Then the time range and sampling follow
  EXPECT_DOUBLE_EQ(RunParams.TimeRange.Value(), 20);
  EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), 40);
  EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), 15);
}

TEST_F(CommandLoopTest, QuitStaysSetForOtherKeys) {
  // Given Quit already set, when a function key is accepted, then Quit stays set
  quit = true;
  host.Extended(59);
  CommandLoop(quit);
  EXPECT_TRUE(quit);
}

}  // namespace
