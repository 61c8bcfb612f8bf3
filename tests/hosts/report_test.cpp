// The session report: its embedded samples are the export's bytes, its pictures the snapshots'
// bytes, its text is escaped, and a report that cannot be written leaves everything as it was.
#include "hosts/outputs/report.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/outputs/run_export.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::string Folder(const std::string& name) {
  std::string folder = std::string(testing::TempDir()) + "report_" + name;
  std::system(("rm -rf '" + folder + "'").c_str());
  mkdir(folder.c_str(), 0755);
  return folder;
}

pc::RunSettings GainRun(double sampleTime) {
  pc::RunSettings run;
  run.sampleTime = sampleTime;
  run.timeRange = 1;
  run.ampFactor = 1;
  run.excitation = "step";
  run.parameters = {{"ForwardGain", 0.5, ""}, {"FeedbackGain", 1, ""}};
  return run;
}

// The text of the element with `id` (its content between the start and end tags).
std::string ElementText(const std::string& html, const std::string& id) {
  const std::size_t start = html.find("id=\"" + id + "\">");
  if (start == std::string::npos) return "<missing>";
  const std::size_t from = html.find('>', start) + 1;
  return html.substr(from, html.find("</script>", from) - from);
}

TEST(RunReport, CarriesTheExportsBytesThePicturesAndEscapedCaptions) {
  const std::string folder = Folder("whole");
  // Given two runs written both to an export and to a report,
  hosts::CsvExport csv;
  hosts::RunReport report;
  std::string error;
  ASSERT_TRUE(csv.Open(folder + "/runs.csv", error)) << error;
  ASSERT_TRUE(
      report.Open(folder + "/session.html", "gain_loop", "gain_loop (pcloops) 1.0.0", true, error))
      << error;
  for (const double sampleTime : {0.1, 0.25}) {
    ASSERT_TRUE(csv.BeginRun("gain_loop", GainRun(sampleTime), error));
    ASSERT_TRUE(report.BeginRun("gain_loop", GainRun(sampleTime), error));
    for (int k = 0; k * sampleTime <= 1; ++k) {
      const double t = k * sampleTime, u = 1, y = 1 - 1.0 / (k + 3);
      ASSERT_TRUE(csv.Row(k, t, u, y, error));
      ASSERT_TRUE(report.Row(k, t, u, y, error));
    }
  }
  // and a picture and a text screen with captions that look like markup,
  const std::string png("\x89PNG\r\n\x1a\n\x00\x01\xfe\xff", 12);
  report.AddPicture("<b>step</b>.png", png);
  report.AddText("page & 1.txt", "a < b\n");
  // when both are closed,
  ASSERT_TRUE(csv.Close(error)) << error;
  ASSERT_TRUE(report.Close(error)) << error;
  const std::string html = Read(folder + "/session.html");
  // then the report's data are the export's bytes,
  EXPECT_EQ(ElementText(html, "run-data"), Read(folder + "/runs.csv"));
  // the picture is the same bytes as a data URL, the texts escaped,
  EXPECT_NE(html.find("data:image/png;base64," + hosts::Base64(png) + "\""), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;step&lt;/b&gt;.png"), std::string::npos);
  EXPECT_EQ(html.find("<b>step"), std::string::npos);
  EXPECT_NE(html.find("<pre>a &lt; b\n</pre>"), std::string::npos);
  // the chart's code is inside (it lists the runs from the data),
  EXPECT_NE(html.find("class PcRunChart"), std::string::npos);
  EXPECT_NE(html.find("Dygraph"), std::string::npos);
  // and nothing but the two files is left in the folder.
  EXPECT_EQ(FilesIn(folder).size(), 2u);
}

TEST(RunReport, ADemonstrationsReportHasNoRuns) {
  const std::string folder = Folder("demo");
  hosts::RunReport report;
  std::string error;
  ASSERT_TRUE(report.Open(folder + "/r.html", "vga_boxes", "v", false, error)) << error;
  report.AddPicture("final screen", "PNG");
  ASSERT_TRUE(report.Close(error)) << error;
  const std::string html = Read(folder + "/r.html");
  EXPECT_EQ(html.find("run-data"), std::string::npos);
  EXPECT_EQ(html.find("Dygraph"), std::string::npos);
  EXPECT_NE(html.find("base64,UE5H\""), std::string::npos);
}

TEST(RunReport, AReportThatCannotBeWrittenLeavesTheFileAndFolderAsTheyWere) {
  const std::string folder = Folder("fails");
  std::string error;
  // Given a folder that does not exist: the report is refused at once.
  {
    hosts::RunReport report;
    EXPECT_FALSE(report.Open(folder + "/missing/r.html", "gain_loop", "v", true, error));
    EXPECT_EQ(error.rfind(folder + "/missing/r.html: ", 0), 0u) << error;
  }
  // Given a name taken by a folder, which no rename can replace,
  const std::string taken = folder + "/taken.html";
  mkdir(taken.c_str(), 0755);
  {
    hosts::RunReport report;
    ASSERT_TRUE(report.Open(taken, "gain_loop", "v", true, error)) << error;
    ASSERT_TRUE(report.BeginRun("gain_loop", GainRun(0.5), error));
    ASSERT_TRUE(report.Row(0, 0, 1, 0, error));
    // closing fails with the name and the reason,
    EXPECT_FALSE(report.Close(error));
    EXPECT_EQ(error.rfind(taken + ": ", 0), 0u) << error;
  }
  // and the folder keeps only what was there before: no temporary file stays behind.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"taken.html"});
  // An unfinished report, dropped, leaves nothing either.
  {
    hosts::RunReport report;
    ASSERT_TRUE(report.Open(folder + "/dropped.html", "gain_loop", "v", true, error));
  }
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"taken.html"});
}

TEST(Base64, EncodesEveryRemainderWithPadding) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) EXPECT_EQ(hosts::Base64(c.in), c.out) << c.in;
}

}  // namespace
