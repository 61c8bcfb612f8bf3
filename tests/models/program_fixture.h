// Whole-program tests of the simulators: a run of the real binary through the headless host,
// its PNG snapshots as pictures, and the staircase the plotter draws for given outputs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc/frame.h"
#include "tests/support/run_program.h"
#include "tests/workbench/picture.h"

namespace model_testing {

class SimulatorProgramTest : public ::testing::Test {
 protected:
  explicit SimulatorProgramTest(std::string program) : program_(std::move(program)) {}

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  std::string Snap(const std::string& name) const { return "{snap:" + File(name) + "}"; }

  testing_support::ProcessResult Run(const std::string& keys) const {
    return testing_support::RunProcess(testing_support::ProgramPath(program_),
                                       {"--headless", "--keys", keys});
  }

  // The graphics screen of a PNG snapshot.
  testing_support::Picture Png(const std::string& name) const {
    pc::Frame frame;
    EXPECT_TRUE(testing_support::ReadPng(File(name), frame)) << name;
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 200);
    return testing_support::Picture::FromFrame(frame);
  }

 private:
  std::string program_;
  std::string dir_ = testing_support::CurrentTestScratchDir();
};

// The row the plotter gives an output y at amplitude factor 1: 120 - Round(60 y).
inline std::int64_t RowOf(double y) {
  return 120 - std::llround(60.0 * y);
}

// Adds the plotter's staircase of outputs `y` at amplitude factor 1 with a whole number `step`
// of pixels per sample.
inline void AddStaircase(testing_support::Picture& p, const std::vector<double>& y, int step) {
  p.Merge(testing_support::Staircase(testing_support::OutputRows(y), step));
}

// One sample's output, as a tread of the curve must show it.
struct Tread {
  int k;
  double y;
};

// Expects the treads of a run with 6 pixels per sample at the rows of their outputs: lit
// across the sample's columns, and only there (the time axis on row 120 aside).
inline void ExpectTreads(const testing_support::Picture& run, std::initializer_list<Tread> treads) {
  for (const Tread& t : treads) {
    const int row = static_cast<int>(RowOf(t.y));
    const int x = 39 + 6 * t.k;
    for (int dx = 1; dx <= 5; ++dx) EXPECT_TRUE(run.Lit(x + dx, row)) << "k = " << t.k;
    for (int other : {row - 1, row + 1}) {
      if (other != 120) {
        EXPECT_FALSE(run.Lit(x + 3, other)) << "k = " << t.k;
      }
    }
  }
}

}  // namespace model_testing
