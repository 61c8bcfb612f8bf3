// The run-parameter dialog on the text screen: prompts, number entries, the two key questions
// and the runtime errors of bad entries.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;

class DialogTest : public ::testing::Test {
 protected:
  AttachedMachine pc;

  void SetUp() override {
    RunParams = RunParamsRecord{};
    RunParams.PlotWidth = 600;
    RunParams.Excitation = ExcitationKind::Ramp;  // neither value the dialog starts from
    RunParams.ClearBeforeRun = false;
  }

  // Row `row` (counted from 1) of the text screen, trailing blanks included.
  std::string Row(int row) const {
    std::string text;
    for (int x = 0; x < pc::TextScreen::kColumns; ++x)
      text += static_cast<char>(pc.machine->Text().At(x, row - 1).ch);
    return text;
  }
  std::string Trimmed(int row) const {
    std::string text = Row(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(DialogTest, AsksForEveryParameterAtItsPlace) {
  // Given the answers 0.5, 10 and 1, an impulse and overlaid curves
  pc.host.Type("0.5\r10\r1\rij");
  // When the dialog runs
  AskRunParams();
  // Then every prompt stands at its place with the echoed entries after it
  EXPECT_EQ(Row(1).substr(0, 33), "  Eingabe von Parameterwerten :  ");
  EXPECT_EQ(Trimmed(2), "");
  EXPECT_EQ(Trimmed(3), "    Abtastzeitkonstante [s] : 0.5");
  EXPECT_EQ(Trimmed(5), "    darzustellender Zeitbereich [s] : 10");
  EXPECT_EQ(Trimmed(7), "    Amplitudenfaktor : 1");
  EXPECT_EQ(Row(10).substr(0, 45), "    Bitte Anregungsart auswaehlen (i/r/S) :  ");
  EXPECT_EQ(Row(12).substr(0, 51), "    Ueberlagerte Darstellung der Kurven ? (j/N) :  ");
  for (int row : {4, 6, 8, 9, 11, 13}) EXPECT_EQ(Trimmed(row), "") << row;
  // And the run parameters hold the answers and what follows from them
  EXPECT_DOUBLE_EQ(RunParams.SampleTime.Value(), 0.5);
  EXPECT_DOUBLE_EQ(RunParams.TimeRange.Value(), 10);
  EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), 20);
  EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), 30);
  EXPECT_DOUBLE_EQ(RunParams.AmpFactor.Value(), 1);
  EXPECT_EQ(RunParams.Excitation, ExcitationKind::Impulse);
  EXPECT_FALSE(RunParams.ClearBeforeRun);
}

struct KeyAnswerCase {
  std::string keys;  // the answers to the excitation and overlay questions
  ExcitationKind excitation;
  bool clearBeforeRun;
};

class DialogKeysTest : public DialogTest, public ::testing::WithParamInterface<KeyAnswerCase> {};

TEST_P(DialogKeysTest, MapsTheKeyAnswers) {
  // Given valid numbers and the two key answers
  pc.host.Type("0.1\r1\r1\r" + GetParam().keys);
  // When the dialog runs
  AskRunParams();
  // Then the excitation and the overlay choice follow from the keys
  EXPECT_EQ(RunParams.Excitation, GetParam().excitation);
  EXPECT_EQ(RunParams.ClearBeforeRun, GetParam().clearBeforeRun);
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogKeysTest,
                         ::testing::Values(KeyAnswerCase{"iN", ExcitationKind::Impulse, true},
                                           KeyAnswerCase{"IJ", ExcitationKind::Impulse, false},
                                           KeyAnswerCase{"rj", ExcitationKind::Ramp, false},
                                           KeyAnswerCase{"RY", ExcitationKind::Ramp, false},
                                           KeyAnswerCase{"Sy", ExcitationKind::Step, false},
                                           KeyAnswerCase{"sn", ExcitationKind::Step, true},
                                           KeyAnswerCase{"\r\r", ExcitationKind::Step, true},
                                           KeyAnswerCase{"  ", ExcitationKind::Step, true},
                                           KeyAnswerCase{"x\x1b", ExcitationKind::Step, true},
                                           KeyAnswerCase{"1j", ExcitationKind::Step, false},
                                           KeyAnswerCase{"ik", ExcitationKind::Impulse, true}),
                         [](const ::testing::TestParamInfo<KeyAnswerCase>& param) {
                           return testing_support::KeysName(param.param.keys);
                         });

TEST_F(DialogTest, AnExtendedKeyAnswersBothQuestions) {
  // Given F1 as the answer to the excitation question and no further key
  pc.host.Type("0.1\r1\r1\r");
  pc.host.keys.push_back(pc::KeyStroke::Extended(pc::scan::kF1));
  // When the dialog runs, then it ends without waiting for another key: the code 0 selects a
  // step and the scan code answers the overlay question with clearing
  AskRunParams();
  EXPECT_EQ(RunParams.Excitation, ExcitationKind::Step);
  EXPECT_TRUE(RunParams.ClearBeforeRun);
}

TEST_F(DialogTest, TheRestOfANumberLineIsDiscarded) {
  // Given "0.1 s" as the sampling time
  pc.host.Type("0.1 s\r2\r3\rSN");
  AskRunParams();
  // Then the sampling time is 0.1 and the next number comes from the next line
  EXPECT_DOUBLE_EQ(RunParams.SampleTime.Value(), 0.1);
  EXPECT_DOUBLE_EQ(RunParams.TimeRange.Value(), 2);
  EXPECT_DOUBLE_EQ(RunParams.AmpFactor.Value(), 3);
}

TEST_F(DialogTest, AnEmptyLineOnlyMovesTheCursorDown) {
  // Given Enter on an empty line before the sampling time
  pc.host.Type("\r0.5\r10\r1\rSN");
  AskRunParams();
  // Then the prompt stays on its row, the entry is echoed on the next one, and is taken
  EXPECT_EQ(Trimmed(3), "    Abtastzeitkonstante [s] :");
  EXPECT_EQ(Trimmed(4), "0.5");
  EXPECT_DOUBLE_EQ(RunParams.SampleTime.Value(), 0.5);
}

struct SamplingCase {
  std::string numbers;
  double sampleCount;
  double pixelStep;
};

class DialogSamplingTest : public DialogTest, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(DialogSamplingTest, DerivesSampleCountAndPixelStep) {
  // Given a sampling time and a time range, when the dialog runs
  pc.host.Type(GetParam().numbers + "1\rSN");
  AskRunParams();
  // Then the sample count and pixel step follow from them
  EXPECT_DOUBLE_EQ(RunParams.SampleCount.Value(), GetParam().sampleCount);
  EXPECT_DOUBLE_EQ(RunParams.PixelStep.Value(), GetParam().pixelStep);
}

INSTANTIATE_TEST_SUITE_P(Numbers, DialogSamplingTest,
                         ::testing::Values(SamplingCase{"0.5\r10\r", 20, 30},
                                           // A range below the sampling time: less than a sample.
                                           SamplingCase{"1\r0.5\r", 0.5, 1200},
                                           // A negative range is taken as it is.
                                           SamplingCase{"0.5\r-10\r", -20, -30},
                                           SamplingCase{"+2\r1.5e1\r", 7.5, 80}),
                         [](const ::testing::TestParamInfo<SamplingCase>& param) {
                           return testing_support::KeysName(param.param.numbers);
                         });

struct FailureCase {
  std::string keys;
  int runtimeError;
  bool ampPromptShown;  // "Amplitudenfaktor : " written before the end
};

class DialogFailureTest : public DialogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DialogFailureTest, EndsTheProgramWithARuntimeError) {
  // Given a bad entry
  pc.host.Type(GetParam().keys);
  // When the dialog runs, then the program ends with the runtime error
  const sys::Termination end = ExpectTermination([] { AskRunParams(); });
  EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
  EXPECT_EQ(end.exitCode, GetParam().runtimeError);
  // And the amplitude prompt was written only if the entries got that far
  EXPECT_EQ(Row(7).rfind("    Amplitudenfaktor : ", 0) == 0, GetParam().ampPromptShown) << Row(7);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DialogFailureTest,
    ::testing::Values(
        // Not numbers by the number rules.
        FailureCase{"0,1\r", 106, false}, FailureCase{".5\r", 106, false},
        FailureCase{"0.5\r5.\r", 106, false}, FailureCase{"0.5\r10\r5x\r", 106, true},
        FailureCase{"0.5\r10\re3\r", 106, true}, FailureCase{"1e999\r", 106, false},
        // A sampling time or time range of 0, before the next prompt.
        FailureCase{"0\r10\r", 200, false}, FailureCase{"0\r0\r", 200, false},
        FailureCase{"0.5\r0\r", 200, false}, FailureCase{"-0\r1\r", 200, false}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      return testing_support::KeysName(param.param.keys);
    });

}  // namespace
