// Whole-program tests: run a program binary as a real process and read its snapshots.
#pragma once

#include <string>
#include <vector>

#include "pc/frame.h"

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;  // the exit status, or 128 + signal number
  std::string out;    // standard output
  std::string err;    // standard error
};

// Runs `program` with `args` (no shell), standard input from /dev/null.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

// The path of a program built by this project: <build dir>/bin/NAME.
std::string ProgramPath(const std::string& name);

// A fresh, empty folder for one test's files, under the build tree: test-scratch/SUITE/TEST,
// so that equal test names in two suites never share one.
std::string ScratchDir(const std::string& suite, const std::string& test);
// ScratchDir of the running GoogleTest test.
std::string CurrentTestScratchDir();

// Reads a PNG of any colour type (a palette image too) as 8-bit RGB; false when it cannot.
bool ReadPng(const std::string& path, pc::Frame& frame);
// Writes `frame` as an 8-bit RGB PNG; false when it cannot.
bool WritePng(const std::string& path, const pc::Frame& frame);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace testing_support
