// --report as a whole program: the report's samples are the export's bytes for the same keys,
// its pictures the snapshots' bytes; a report refused before the start destroys nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/outputs/report.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadFile;

// The text between `open` and the next `close` after it, or "<missing>".
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    std::size_t from = 0) {
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return "<missing>";
  const std::size_t begin = start + open.size();
  return text.substr(begin, text.find(close, begin) - begin);
}

TEST(ReportProgram, HoldsTheExportAndTheSnapshotsOfTheSameSession) {
  const std::string dir = testing_support::CurrentTestScratchDir();
  // Given a session of two runs with an export, a report, two snapshots and a final one,
  const ProcessResult run = testing_support::RunProcess(
      testing_support::ProgramPath("relay_loop"),
      {"--headless", "--keys",
       "0.1{Enter}5{Enter}1{Enter}sj{snap:" + dir + "/first.png}{F2}{snap:" + dir + "/second.png}e",
       "--export", dir + "/runs.csv", "--report", dir + "/session.html", "--final-snap",
       dir + "/end.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string html = ReadFile(dir + "/session.html");
  // then its data are the export's bytes,
  EXPECT_EQ(Between(html, "id=\"run-data\">", "</script>"), ReadFile(dir + "/runs.csv"));
  // its pictures the snapshots' bytes, in the order they were taken,
  const std::string firstPicture = Between(html, "data:image/png;base64,", "\"");
  EXPECT_EQ(firstPicture, hosts::Base64(ReadFile(dir + "/first.png")));
  EXPECT_EQ(Between(html, "data:image/png;base64,", "\"", html.find(firstPicture) + 1),
            hosts::Base64(ReadFile(dir + "/second.png")));
  // and the final screen is the final snapshot's text.
  EXPECT_NE(html.find("the final screen (end.txt)"), std::string::npos);
}

TEST(ReportProgram, ARefusedSessionLeavesAnExistingReportAsItWas) {
  const std::string dir = testing_support::CurrentTestScratchDir();
  // Given an existing file and a session refused for naming it twice,
  testing_support::RunProcess("/bin/sh", {"-c", "echo keep > '" + dir + "/keep.html'"});
  const ProcessResult run = testing_support::RunProcess(
      testing_support::ProgramPath("gain_loop"),
      {"--headless", "--keys", "e", "--report", dir + "/keep.html", "--record",
       dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/keep.html"});
  // then the session is refused before the start and the file keeps its content.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("same file"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir + "/keep.html"), "keep\n");
}

}  // namespace
