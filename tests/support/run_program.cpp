/*
 * Runs a program as a child process and captures its output, and handles the files around such a
 * run: scratch folders, text files and PNG pictures. RunProcess lets the child write into two
 * temporary files, waits for it to end, then reads them back through Slurp. The PNG functions
 * convert between packed RGB bytes and the frame's one-integer pixels.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace {
// Reads from the descriptor's current offset, so the caller rewinds first; a read error ends the
// text just as end of file does.
std::string Slurp(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}
}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
  ProcessResult result;
  // Output goes to files so that neither pipe can fill up and stall the child.
  FILE* outFile = std::tmpfile();
  FILE* errFile = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(outFile), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(errFile), 2);
  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once argvStrings is complete, since a later push_back could move the
  // strings.
  for (std::string& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // If the spawn fails, exitCode stays -1; a child killed by signal 9 gives 128 + 9 = 137.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The child shares these files' offsets and leaves them behind its output, where Slurp would
  // find nothing.
  std::rewind(outFile);
  std::rewind(errFile);
  result.out = Slurp(fileno(outFile));
  result.err = Slurp(fileno(errFile));
  std::fclose(outFile);
  std::fclose(errFile);
  return result;
}

std::string ProgramPath(const std::string& name) {
  return std::string(PC_BINARY_DIR) + "/bin/" + name;
}

std::string ScratchDir(const std::string& suite, const std::string& test) {
  const std::filesystem::path dir =
      std::filesystem::path(PC_BINARY_DIR) / "test-scratch" / suite / test;
  // A second call for the same test also deletes what the first one's user wrote.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string CurrentTestScratchDir() {
  // GoogleTest gives null here when no test is running.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ScratchDir(test->test_suite_name(), test->name());
}

bool ReadPng(const std::string& path, pc::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must precede PNG_IMAGE_SIZE, which depends on the format; `frame` stays untouched until
  // decoding succeeds.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  frame.Resize(static_cast<int>(image.width), static_cast<int>(image.height));
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    frame.pixels[i] = pc::MakeRgb(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]);
  }
  return true;
}

bool WritePng(const std::string& path, const pc::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(frame.pixels.size() * 3);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    // The casts keep the low 8 bits: 0x123456 becomes 0x12, 0x34, 0x56.
    bytes[i * 3] = static_cast<png_byte>(frame.pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<png_byte>(frame.pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<png_byte>(frame.pixels[i]);
  }
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
