// The atomic writer of whole files: the file under its name is the old one until Close()
// succeeds, and a failed or abandoned write leaves it, and nothing else, behind.
#include "hosts/outputs/checked_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::ReadFile;

// The names in `dir`, hidden ones too.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class CheckedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir + "/shot.png";
    std::string error;
    ASSERT_TRUE(hosts::WriteWholeFile(path, "old", error)) << error;
  }
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string path;
};

TEST_F(CheckedFileTest, TheOldFileStaysUnderItsNameUntilTheCloseRenamesTheNewOne) {
  // Given a file being rewritten
  hosts::CheckedFile file(path);
  ASSERT_FALSE(file.Failed());
  ASSERT_TRUE(file.Write("new content"));
  // Then until the close the name still holds the old file, the new one a name of its own
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_NE(file.TemporaryPath(), path);
  EXPECT_EQ(file.TemporaryPath().rfind(dir + "/.", 0), 0u) << file.TemporaryPath();
  // When it is closed
  std::string error;
  ASSERT_TRUE(file.Close(error)) << error;
  // Then the name holds the new file, and nothing else is left
  EXPECT_EQ(ReadFile(path), "new content");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"shot.png"});
}

TEST_F(CheckedFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  // Given a file whose encoder failed half-way
  hosts::CheckedFile file(path);
  file.Write("half");
  file.Fail("encoding failed");
  // When it is closed
  std::string error;
  EXPECT_FALSE(file.Close(error));
  // Then the failure is told by name, and the old file is as it was
  EXPECT_EQ(error, path + ": encoding failed");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"shot.png"});
}

TEST_F(CheckedFileTest, AnAbandonedWriteLeavesTheOldFileAndNoTemporaryOne) {
  // Given a file written but never closed
  {
    hosts::CheckedFile file(path);
    file.Write("never finished");
  }
  // Then the old file is as it was, alone
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"shot.png"});
}

TEST_F(CheckedFileTest, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  // Given a name that is a link to the file
  const std::string link = dir + "/link.png";
  std::filesystem::create_symlink("shot.png", link);
  std::string error;
  // When it is written
  ASSERT_TRUE(hosts::WriteWholeFile(link, "through the link", error)) << error;
  // Then the link still leads to the file, which holds the new content
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(path), "through the link");
}

TEST_F(CheckedFileTest, ADeviceIsWrittenWhereItIsAndStaysADevice) {
  // Given a device that takes no bytes
  std::string error;
  // When a file is written to it
  EXPECT_FALSE(hosts::WriteWholeFile("/dev/full", std::string(100000, 'x'), error));
  // Then its refusal is told, and the device is still there: nothing was renamed over it
  EXPECT_EQ(error, "/dev/full: No space left on device");
  struct stat status {};
  ASSERT_EQ(::stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(CheckedFileTest, ANewFileTakesThePermissionsOfANewFile) {
  // Given a new name
  const std::string fresh = dir + "/fresh.txt";
  std::string error;
  // When it is written
  ASSERT_TRUE(hosts::WriteWholeFile(fresh, "text", error)) << error;
  // Then it is readable by others as a file made by the umask is, not private to the writer
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(CheckedFileTest, AFolderThatIsMissingIsToldByTheFilesName) {
  // Given a file in a folder that does not exist
  const std::string lost = dir + "/missing/shot.png";
  std::string error;
  // When it is written
  EXPECT_FALSE(hosts::WriteWholeFile(lost, "x", error));
  // Then the message names it with the reason
  EXPECT_EQ(error, lost + ": No such file or directory");
}

}  // namespace
