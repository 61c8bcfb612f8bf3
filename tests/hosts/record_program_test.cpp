// --record as a whole program: the recorded script replayed headless gives the session's final
// screen again; the file is complete also after a runtime error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadFile;

struct RecordCase {
  std::string name;
  std::string program;
  std::string keys;
  int exitCode;
  std::string recorded;  // the script the recorder writes, without its line end
};

class RecordAndReplay : public ::testing::TestWithParam<RecordCase> {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  ProcessResult Run(const std::vector<std::string>& args) const {
    return testing_support::RunProcess(testing_support::ProgramPath(GetParam().program), args);
  }
};

TEST_P(RecordAndReplay, TheReplayEndsOnTheSameScreen) {
  const RecordCase& c = GetParam();
  // Given a session recorded
  const ProcessResult recorded = Run({"--headless", "--keys", c.keys, "--record", dir + "/keys.txt",
                                      "--final-snap", dir + "/recorded.png"});
  ASSERT_EQ(recorded.exitCode, c.exitCode) << recorded.err;
  EXPECT_EQ(ReadFile(dir + "/keys.txt"), c.recorded + "\n");
  // When the file is replayed
  const ProcessResult replayed =
      Run({"--headless", "--keys-file", dir + "/keys.txt", "--final-snap", dir + "/replayed.png"});
  // Then the program ends the same way, on the same screen
  EXPECT_EQ(replayed.exitCode, c.exitCode) << replayed.err;
  const std::string a = ReadFile(dir + "/recorded.png");
  EXPECT_FALSE(a.empty());
  EXPECT_TRUE(a == ReadFile(dir + "/replayed.png"));
}

const std::string kDialog = "0.1{Enter}20{Enter}1{Enter}";

INSTANTIATE_TEST_SUITE_P(
    Sessions, RecordAndReplay,
    ::testing::Values(
        // Keys that a blocking read takes: no holds, whatever the time between them.
        RecordCase{"relay_loop", "relay_loop",
                   kDialog + "sj{frames:30}{F2}{Left}{F6}{frames:5}{Up}ä{{}{Alt-e}{F10}{Down}{F3}",
                   124, kDialog + "sj{F2}{Left}{F6}{Up}ä{{}{Alt-e}{F10}{Down}{F3}"},
        // The key of vga_boxes is found between passes: its time is kept (the third pass runs
        // from frame 446 to 667).
        RecordCase{"vga_boxes", "vga_boxes", "{frames:500}x", 0, "{frames:500}x"},
        RecordCase{"vga_boxes_first_pass", "vga_boxes", "{frames:10}a{frames:5}b", 0,
                   "{frames:10}a{frames:5}b"},
        // After a runtime error the file holds every key that entered the buffer.
        RecordCase{"gain_loop_error", "gain_loop", "0.5{Enter}10{Enter}1{Enter}sn{F2}{F2}e", 207,
                   "0.5{Enter}10{Enter}1{Enter}sn{F2}{F2}e"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
