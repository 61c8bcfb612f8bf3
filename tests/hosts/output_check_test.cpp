// The check of a session's files before it starts: each can be written, no two are the same
// file under whatever names, and the free names of the user's keys are only missing ones.
#include "hosts/outputs/output_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using hosts::PlannedOutput;

struct PairCase {
  std::string name;
  std::string first;   // paths relative to the test's folder, in which "keep.csv" exists,
  std::string second;  // "sub/" is a folder and "link.txt" leads to "keep.csv"
  bool secondSnapshot;
  bool same;
};
std::ostream& operator<<(std::ostream& out, const PairCase& c) {
  return out << c.first << " and " << c.second;
}

class OutputPairs : public ::testing::TestWithParam<PairCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir + "/sub");
    std::ofstream(dir + "/keep.csv") << "keep";
    std::filesystem::create_symlink("keep.csv", dir + "/link.txt");
    std::filesystem::create_hard_link(dir + "/keep.csv", dir + "/hard.txt");
    std::filesystem::create_symlink("sub/new.png", dir + "/ahead.txt");  // leads nowhere yet
  }
  std::string dir = testing_support::CurrentTestScratchDir();
};

TEST_P(OutputPairs, TwoOutputsOfOneFileAreRefusedWhateverTheirNames) {
  const PairCase& c = GetParam();
  // Given a stream output and a second output
  const std::vector<PlannedOutput> outputs = {
      {"--record", dir + "/" + c.first, true, false},
      {"--final-snap", dir + "/" + c.second, false, c.secondSnapshot}};
  // When they are checked
  std::string error;
  const bool ok = hosts::CheckOutputs(outputs, error);
  // Then the same file is refused, naming both, and different files pass
  EXPECT_EQ(ok, !c.same) << error;
  if (c.same) {
    EXPECT_EQ(error, "--record " + dir + "/" + c.first + " and --final-snap " + dir + "/" +
                         c.second + " are the same file");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputPairs,
    ::testing::Values(PairCase{"SameName", "keep.csv", "keep.csv", false, true},
                      PairCase{"DotSlash", "keep.csv", "./keep.csv", false, true},
                      PairCase{"ThroughAFolder", "keep.csv", "sub/../keep.csv", false, true},
                      PairCase{"NewFileTwice", "sub/x.png", "sub/../sub/x.png", false, true},
                      PairCase{"Symlink", "link.txt", "keep.csv", false, true},
                      PairCase{"HardLink", "hard.txt", "keep.csv", false, true},
                      PairCase{"LinkToAFileNotYetThere", "ahead.txt", "sub/new.png", true, true},
                      PairCase{"Different", "keep.csv", "sub/keep.csv", false, false},
                      PairCase{"DifferentNew", "a.txt", "b.txt", false, false}),
    [](const ::testing::TestParamInfo<PairCase>& param) { return param.param.name; });

TEST(OutputCheck, TwoSnapshotsMayShareAFileButNotWithARecord) {
  const std::string dir = testing_support::CurrentTestScratchDir();
  std::string error;
  // Given two snapshots of one name: the later replaces the earlier
  EXPECT_TRUE(hosts::CheckOutputs(
      {{"{snap:}", dir + "/s.png", false, true}, {"--final-snap", dir + "/s.png", false, true}},
      error))
      << error;
  // Given a snapshot into the record
  EXPECT_FALSE(hosts::CheckOutputs(
      {{"--record", dir + "/s.png", true, false}, {"{snap:}", dir + "/s.png", false, true}},
      error));
}

struct PlaceCase {
  std::string name;
  std::string path;  // relative to the test's folder, where "folder/" is a folder
  std::string reason;
};
std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
  return out << c.path;
}

class OutputPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OutputPlaces, AFileThatCannotBeWrittenIsRefusedWithItsReason) {
  const PlaceCase& c = GetParam();
  const std::string dir = testing_support::CurrentTestScratchDir();
  std::filesystem::create_directory(dir + "/folder");
  std::ofstream(dir + "/plain") << "x";
  // Given one output
  const std::string path = dir + "/" + c.path;
  std::string error;
  // When it is checked
  const bool ok = hosts::CheckOutputs({{"--export", path, false, false}}, error);
  // Then it is refused with the reason
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, path + ": " + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Places, OutputPlaces,
    ::testing::Values(PlaceCase{"MissingFolder", "nowhere/x.csv", "No such file or directory"},
                      PlaceCase{"AFolder", "folder", "Is a directory"},
                      PlaceCase{"UnderAFile", "plain/x.csv", "Not a directory"}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return param.param.name; });

class FreshNames : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  std::string dir = testing_support::CurrentTestScratchDir();
  std::filesystem::path previous;
};

TEST_F(FreshNames, OnlyAMissingNameIsFree) {
  // Given the first name taken by a file, the second by a link that leads nowhere (a name
  // that cannot be opened for reading)
  std::ofstream("prog-001.png") << "x";
  std::filesystem::create_symlink("gone/nothing.png", "prog-002.png");
  // When a free name is asked for
  std::string name;
  std::string error;
  ASSERT_TRUE(hosts::FreshName("prog", ".png", name, error)) << error;
  // Then it is the first one that does not exist at all
  EXPECT_EQ(name, "prog-003.png");
}

TEST_F(FreshNames, EachExtensionCountsOnItsOwn) {
  std::ofstream("prog-001.png") << "x";
  std::string name;
  std::string error;
  ASSERT_TRUE(hosts::FreshName("prog", ".gif", name, error)) << error;
  EXPECT_EQ(name, "prog-001.gif");
}

}  // namespace
