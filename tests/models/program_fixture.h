// Whole-program tests of the simulators: a run of the real binary through the headless host,
// its PNG snapshots as pictures, and the staircase the plotter draws for given outputs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
  std::string dir_ =
      testing_support::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// The row the plotter gives an output y at amplitude factor 1: 120 - Round(60 y).
inline std::int64_t RowOf(double y) {
  return 120 - std::llround(60.0 * y);
}

// The staircase of outputs `y` with a whole number `step` of pixels per sample, drawn as the
// plotter does: sample k at x = 39 + step k; a row beyond the plot area is pinned to row 0 or
// 180 and has no tread; the riser from the previous row is drawn unless both rows are 0.
inline void AddStaircase(testing_support::Picture& p, const std::vector<double>& y, int step) {
  std::int64_t previous = 120;
  for (std::size_t k = 0; k < y.size(); ++k) {
    const int x = 39 + step * static_cast<int>(k);
    std::int64_t row = RowOf(y[k]);
    if (row > 180) {
      row = 180;
    } else if (row < 0) {
      row = 0;
    } else {
      p.HLine(x, x + step, static_cast<int>(row));
    }
    if (row != 0 || previous != 0) p.VLine(x, static_cast<int>(previous), static_cast<int>(row));
    previous = row;
  }
}

}  // namespace model_testing
