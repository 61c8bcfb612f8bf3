// gain_loop as a whole program, run through the headless host: the dialog on the text screen,
// the staircase curves on the graphics screen, the status line, and the runtime errors.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pc/frame.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/workbench/picture.h"

namespace {

using testing_support::AddStatusLine;
using testing_support::FramePicture;
using testing_support::Picture;
using testing_support::ProcessResult;
using testing_support::ReadFile;

class GainLoopProgram : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();

  std::string File(const std::string& name) const { return dir + "/" + name; }
  ProcessResult Run(const std::string& keys, const std::string& finalSnap = "") {
    std::vector<std::string> args{"--headless", "--keys", keys};
    if (!finalSnap.empty()) {
      args.push_back("--final-snap");
      args.push_back(File(finalSnap));
    }
    return testing_support::RunProcess(testing_support::ProgramPath("gain_loop"), args);
  }
  // The graphics screen of a PNG snapshot.
  Picture Png(const std::string& name) const {
    pc::Frame frame;
    EXPECT_TRUE(testing_support::ReadPng(File(name), frame)) << name;
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 200);
    return Picture::FromFrame(frame);
  }
  std::string Snap(const std::string& name) const { return "{snap:" + File(name) + "}"; }
};

// Line `row` (from 0) of a text snapshot.
std::string Line(const std::string& text, int row) {
  std::size_t start = 0;
  for (int i = 0; i < row; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Adds the plotter's staircase of `rows` with a whole number `step` of pixels per sample.
void AddStaircase(Picture& p, const std::vector<int>& rows, int step) {
  p.Merge(testing_support::Staircase(std::vector<std::int64_t>(rows.begin(), rows.end()), step));
}

const std::string kRuntimeError = "Runtime error %d at [0-9A-F]{4}:[0-9A-F]{4}\\.\n";

std::string ErrorPattern(int code) {
  std::string p = kRuntimeError;
  p.replace(p.find("%d"), 2, std::to_string(code));
  return p;
}

TEST_F(GainLoopProgram, TheDialogAsksOnTheTextScreen) {
  // Given the three numbers typed, when the program waits for the excitation key
  const ProcessResult r =
      Run("0.5{Enter}10{Enter}1{Enter}" + Snap("dialog.txt") + "S" + Snap("overlay.txt") + "Ne",
          "end.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the prompts stand at their places with the echoed entries
  const std::string dialog = ReadFile(File("dialog.txt"));
  EXPECT_EQ(Line(dialog, 0), "  Eingabe von Parameterwerten :");
  EXPECT_EQ(Line(dialog, 1), "");
  EXPECT_EQ(Line(dialog, 2), "    Abtastzeitkonstante [s] : 0.5");
  EXPECT_EQ(Line(dialog, 4), "    darzustellender Zeitbereich [s] : 10");
  EXPECT_EQ(Line(dialog, 6), "    Amplitudenfaktor : 1");
  EXPECT_EQ(Line(dialog, 9), "    Bitte Anregungsart auswaehlen (i/r/S) :");
  EXPECT_EQ(Line(dialog, 11), "");
  // And the key answer is not echoed before the overlay question
  const std::string overlay = ReadFile(File("overlay.txt"));
  EXPECT_EQ(Line(overlay, 9), "    Bitte Anregungsart auswaehlen (i/r/S) :");
  EXPECT_EQ(Line(overlay, 11), "    Ueberlagerte Darstellung der Kurven ? (j/N) :");
  // And after e the text screen is back, empty
  EXPECT_EQ(ReadFile(File("end.txt")), std::string(25, '\n'));
}

TEST_F(GainLoopProgram, TheStepResponseAlternatesBetweenOneAndZero) {
  // Given T = 0.5 s, 10 s, factor 1, a step: 20 samples of 30 pixels, y = 1, 0, 1, 0, ...
  const ProcessResult r = Run("0.5{Enter}10{Enter}1{Enter}SN" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the screen shows the frame, the curve on rows 60 and 120, and the waiting status line
  Picture expected = FramePicture("t=10.0s", "1.0");
  std::vector<int> rows;
  for (int k = 0; k < 20; ++k) rows.push_back(k % 2 == 0 ? 60 : 120);
  AddStaircase(expected, rows, 30);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

TEST_F(GainLoopProgram, APartialSampleIsClippedAtTheRightEdge) {
  // Given T = 1 s and 2.5 s: three samples of 240 pixels, y = 1, 0, 1
  const ProcessResult r = Run("1{Enter}2.5{Enter}1{Enter}SN" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the third tread runs from x 519 to the right edge
  Picture expected = FramePicture("t=2.50s", "1.0");
  AddStaircase(expected, {60, 120, 60}, 240);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

TEST_F(GainLoopProgram, ValuesOutsideThePlotAreaArePinnedToItsEdges) {
  // Given F2: y = 2, -2, 6, -10, 22, ... (rows 0, then beyond 180 and 0 by turns)
  const ProcessResult r = Run("0.5{Enter}10{Enter}1{Enter}SN{F2}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture run = Png("run.png");
  Picture expected = FramePicture("t=10.0s", "1.0");
  // Then only the first sample, exactly at 2, has a tread (on the top row); every later one
  // is a riser between the top and the bottom row
  expected.HLine(39, 69, 0);
  expected.VLine(39, 0, 120);
  for (int k = 1; k < 20; ++k) expected.VLine(39 + 30 * k, 0, 180);
  AddStatusLine(expected, false);
  EXPECT_EQ(run.Difference(expected), "");
}

struct OverlayCase {
  std::string answer;
  bool firstCurveStays;
};

class GainLoopOverlay : public GainLoopProgram,
                        public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(GainLoopOverlay, ANewRunOverlaysOrClears) {
  // Given a first run of the default loop, then F1 (y = 0.5, 0.25, 0.375, ...)
  const ProcessResult r =
      Run("0.5{Enter}10{Enter}1{Enter}S" + GetParam().answer + "{F1}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the second curve is drawn, and the first stays only when overlaid
  Picture second = FramePicture("t=10.0s", "1.0");
  std::vector<int> rows;
  double y = 0;
  for (int k = 0; k < 20; ++k) {
    y = 0.5 * (1 - y);
    rows.push_back(120 - static_cast<int>(std::lround(60 * y)));
  }
  AddStaircase(second, rows, 30);
  if (GetParam().firstCurveStays) {
    std::vector<int> first;
    for (int k = 0; k < 20; ++k) first.push_back(k % 2 == 0 ? 60 : 120);
    AddStaircase(second, first, 30);
  }
  AddStatusLine(second, false);
  EXPECT_EQ(Png("run.png").Difference(second), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, GainLoopOverlay,
                         ::testing::Values(OverlayCase{"N", false}, OverlayCase{"j", true},
                                           OverlayCase{"Y", true}, OverlayCase{"{Enter}", false}),
                         [](const ::testing::TestParamInfo<OverlayCase>& param) {
                           return testing_support::CaseName(param.param.answer);
                         });

TEST_F(GainLoopProgram, TheArrowKeysRescaleTheView) {
  // Given the default run, then Left (20 s) and Up (factor 2)
  const ProcessResult r = Run("0.5{Enter}10{Enter}1{Enter}SN{Left}{Up}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then 40 samples of 15 pixels alternate between rows 0 and 120, labelled 20 s and 0.50
  Picture expected = FramePicture("t=20.0s", "0.50");
  std::vector<int> rows;
  for (int k = 0; k < 40; ++k) rows.push_back(k % 2 == 0 ? 0 : 120);
  AddStaircase(expected, rows, 15);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

TEST_F(GainLoopProgram, AFunctionKeyChangePersistsAcrossLaterRuns) {
  // Given F1 (forward gain 0.5), then Right (5 s: 10 samples of 60 pixels)
  const ProcessResult r = Run("0.5{Enter}10{Enter}1{Enter}SN{F1}{Right}" + Snap("run.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the run after Right still has the halved gain: y = 0.5 (1 - y(k - 1))
  Picture expected = FramePicture("t=5.00s", "1.0");
  std::vector<int> rows;
  double y = 0;
  for (int k = 0; k < 10; ++k) {
    y = 0.5 * (1 - y);
    rows.push_back(120 - static_cast<int>(std::lround(60 * y)));
  }
  AddStaircase(expected, rows, 60);
  AddStatusLine(expected, false);
  EXPECT_EQ(Png("run.png").Difference(expected), "");
}

TEST_F(GainLoopProgram, ARunStartsFromResetStates) {
  // Given 19 samples (the last one, y = 1, is fed back), overlay, and F7, which changes nothing
  const ProcessResult r =
      Run("0.5{Enter}9.5{Enter}1{Enter}Sj" + Snap("first.png") + "{F7}" + Snap("second.png") + "e");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Then the second run draws exactly over the first: it starts again from y(-1) = 0, with
  // its first tread on row 60
  const Picture first = Png("first.png");
  EXPECT_EQ(Png("second.png").Difference(first), "");
  for (int x = 40; x <= 70; ++x) EXPECT_TRUE(first.Lit(x, 60)) << x;
}

TEST_F(GainLoopProgram, AnUnstableLoopEndsWithRuntimeError207AndTheBusyMark) {
  // Given F2 and 200 samples of 3 pixels: |y| passes 2^31 / 60 near sample 25
  const ProcessResult r = Run("0.5{Enter}100{Enter}1{Enter}SN{F2}", "end.png");
  // Then the program ends with runtime error 207 while the run is drawn
  EXPECT_EQ(r.exitCode, 207);
  EXPECT_TRUE(std::regex_match(r.err, std::regex(ErrorPattern(207)))) << r.err;
  const Picture end = Png("end.png");
  // And the risers drawn before stay, while the columns after the failing sample are empty
  for (int k = 1; k < 20; ++k) EXPECT_TRUE(end.Lit(39 + 3 * k, 100)) << k;
  for (int x = 39 + 3 * 30; x < 639; ++x) EXPECT_FALSE(end.Lit(x, 100)) << x;
  // And the status line ends in "- BUSY -"
  Picture busy;
  AddStatusLine(busy, true);
  EXPECT_EQ(end.Difference(busy, 0, 191, 639, 199), "");
}

struct EndCase {
  std::string name;
  std::string keys;
  int exitCode;
};

class GainLoopEnd : public GainLoopProgram, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GainLoopEnd, EndsWithItsExitCode) {
  // Given the keys, when the program runs, then it ends with the exit code
  const ProcessResult r = Run(GetParam().keys, "end.txt");
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  if (GetParam().exitCode == 0) {
    EXPECT_EQ(r.err, "");
  } else {
    // And a runtime error is reported on standard error
    EXPECT_TRUE(std::regex_match(r.err, std::regex(ErrorPattern(GetParam().exitCode)))) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GainLoopEnd,
    ::testing::Values(EndCase{"LowerE", "0.5{Enter}10{Enter}1{Enter}SNe", 0},
                      EndCase{"UpperE", "0.5{Enter}10{Enter}1{Enter}SNE", 0},
                      EndCase{"CtrlC", "0.5{Enter}10{Enter}1{Enter}SN{Ctrl-C}", 0},
                      EndCase{"AfterIgnoredKeys", "0.5{Enter}10{Enter}1{Enter}SNx{Esc}{Home}{F7}e",
                              0},
                      EndCase{"DecimalComma", "0,1{Enter}", 106},
                      EndCase{"BadAmplitude", "0.5{Enter}10{Enter}1x{Enter}", 106},
                      EndCase{"SampleTimeZero", "0{Enter}10{Enter}", 200},
                      EndCase{"TimeRangeZero", "0.5{Enter}0{Enter}", 200},
                      EndCase{"AmpFactorZero", "0.5{Enter}10{Enter}0{Enter}SN", 200},
                      EndCase{"AmpFactorHalvedToZero",
                              "0.5{Enter}10{Enter}4e-308{Enter}SN{Down}{Down}{Down}{Down}", 200},
                      // One sample of an impulse (y(0) = 0) draws without trouble at any factor.
                      EndCase{"AmpFactorOverflow", "0.5{Enter}0.5{Enter}1e308{Enter}iN{Up}", 205},
                      EndCase{"Unstable", "0.5{Enter}100{Enter}1{Enter}SN{F2}", 207}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return p.param.name; });

TEST_F(GainLoopProgram, ADialogErrorLeavesTheDialogOnTheTextScreen) {
  // Given a sampling time of 0, when the time range has been entered
  const ProcessResult r = Run("0{Enter}10{Enter}", "end.txt");
  ASSERT_EQ(r.exitCode, 200);
  // Then the dialog stays on the text screen, without the amplitude prompt, with the message
  const std::string text = ReadFile(File("end.txt"));
  EXPECT_EQ(Line(text, 2), "    Abtastzeitkonstante [s] : 0");
  EXPECT_EQ(Line(text, 4), "    darzustellender Zeitbereich [s] : 10");
  EXPECT_TRUE(std::regex_match(Line(text, 6) + "\n", std::regex("    " + ErrorPattern(200))))
      << Line(text, 6);
}

TEST_F(GainLoopProgram, DifferentFaultingStatementsReportDifferentPlaces) {
  // Given three divisions by zero in three statements (the sampling time, the time range, the
  // amplitude factor) and two ends by runtime error 106 from the two number entries
  const std::string keys[] = {"0{Enter}10{Enter}", "0.5{Enter}0{Enter}",
                              "0.5{Enter}10{Enter}0{Enter}SN", "0,1{Enter}",
                              "0.5{Enter}10{Enter}1x{Enter}"};
  std::set<std::string> messages;
  for (const std::string& k : keys) {
    const ProcessResult r = Run(k);
    messages.insert(r.err);
    // Then each run reports the same place each time it runs
    EXPECT_EQ(Run(k).err, r.err) << k;
  }
  // And no two statements share a place
  EXPECT_EQ(messages.size(), std::size(keys));
}

}  // namespace
