// vga_scroll: the two halves of the figure, every scroll step as it is paced, the joined figure
// and the two key waits; in process and as a headless program run with snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "demos/program_main.h"
#include "tests/support/run_program.h"
#include "tests/support/test_host.h"
#include "tests/support/vga_reference.h"

namespace {

using testing_support::FirstDifference;
using testing_support::IndexScreen;

// End points in grid units, not pixels: a column is 12 pixels wide and a row 8 high. With oy 238,
// the point (3, 10) lands on pixel (236, 318).
struct GridLine {
  int gx1, gy1, gx2, gy2;
};
const GridLine kLower[] = {{3, 10, 0, 12},   {0, 12, 0, 4},   {0, 4, 3, 2},   {3, 2, 3, 10},
                           {3, 10, 18, 20},  {18, 20, 18, 4}, {18, 4, 15, 2}, {15, 2, 15, 14},
                           {15, 14, 6, 8},   {6, 8, 6, 4},    {6, 4, 3, 2},   {0, 12, 15, 22},
                           {15, 22, 18, 20}, {15, 2, 12, 4},  {12, 4, 12, 12}};
const GridLine kUpper[] = {{0, 10, 15, 0},   {3, 12, 12, 6},   {6, 14, 12, 10}, {0, 10, 0, 18},
                           {3, 12, 3, 16},   {6, 14, 6, 18},   {12, 6, 12, 18}, {15, 0, 15, 16},
                           {18, 2, 18, 18},  {3, 12, 6, 14},   {15, 0, 18, 2},  {0, 18, 3, 16},
                           {3, 16, 6, 18},   {6, 18, 3, 20},   {3, 20, 0, 18},  {12, 18, 15, 16},
                           {15, 16, 18, 18}, {18, 18, 15, 20}, {15, 20, 12, 18}};

void DrawGridLines(IndexScreen& s, const GridLine* lines, int count, int oy) {
  for (int i = 0; i < count; ++i) {
    const GridLine& l = lines[i];
    for (auto [x, y] : testing_support::LinePixels(200 + 12 * l.gx1, oy + 8 * l.gy1,
                                                   200 + 12 * l.gx2, oy + 8 * l.gy2)) {
      s.At(x, y) = 15;
    }
  }
}

// The 34 lines of both tables in white on black.
const IndexScreen& DrawnFigure() {
  static const IndexScreen figure = [] {
    IndexScreen s;
    // The counts must match the table lengths. Grid rows run from 2 to 22 in the lower table and
    // from 0 to 20 in the upper, giving y 238 + 16 = 254 to 238 + 176 = 414 and y 70 to 70 + 160 =
    // 230.
    DrawGridLines(s, kLower, 15, 238);
    DrawGridLines(s, kUpper, 19, 70);
    return s;
  }();
  return figure;
}

// The screen after n steps: in the upper block (x 192 to 431, y 60 to 239) row y holds the
// drawn row y - n, the block's top row repeated above it; in the lower block (y 240 to 419)
// row y holds the drawn row y + n, its bottom row repeated below it.
IndexScreen AfterSteps(int n) {
  const IndexScreen& drawn = DrawnFigure();
  // Rows are read from the drawn screen and written to a copy, so a row already moved is never
  // read again; pixels outside the two blocks stay as drawn.
  IndexScreen s = drawn;
  for (int x = 192; x <= 431; ++x) {
    // With n = 42, row 239 takes drawn row 197 and row 240 takes drawn row 282, so drawn rows 198
    // to 281 are gone. Rows 60 to 102 all clamp to row 60, which is black because the upper half
    // starts at y 70.
    for (int y = 60; y <= 239; ++y) s.At(x, y) = drawn.At(x, std::max(60, y - n));
    for (int y = 240; y <= 419; ++y) s.At(x, y) = drawn.At(x, std::min(419, y + n));
  }
  return s;
}

// Starts inverted, so that the first set pixel replaces all four bounds; a range with no set pixel
// leaves maxX and maxY at -1.
struct Box {
  int minX = 640, maxX = -1, minY = 480, maxY = -1;
};
Box SetPixelsBox(const IndexScreen& s, int fromY, int toY) {
  Box b;
  for (int y = fromY; y <= toY; ++y)
    for (int x = 0; x < 640; ++x)
      if (s.At(x, y)) {
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
      }
  return b;
}

TEST(VgaScrollFigure, TheHalvesCoverTheirRangesAndJoinIntoOneFigure) {
  // Upper half x 200 to 416, y 70 to 230; lower half x 200 to 416, y 254 to 414.
  const Box upper = SetPixelsBox(DrawnFigure(), 0, 239),
            lower = SetPixelsBox(DrawnFigure(), 240, 479);
  EXPECT_EQ(std::vector<int>({upper.minX, upper.maxX, upper.minY, upper.maxY}),
            std::vector<int>({200, 416, 70, 230}));
  EXPECT_EQ(std::vector<int>({lower.minX, lower.maxX, lower.minY, lower.maxY}),
            std::vector<int>({200, 416, 254, 414}));
  // The top moves down to 70 + 42 = 112 and the bottom up to 414 - 42 = 372; the inner ends
  // overrun the seam and are cut off there.
  const IndexScreen joined = AfterSteps(42);
  const Box all = SetPixelsBox(joined, 0, 479);
  EXPECT_EQ(std::vector<int>({all.minX, all.maxX, all.minY, all.maxY}),
            std::vector<int>({200, 416, 112, 372}));
}

// A pixel of row 239 set in the joined figure continues into row 240 and the other way round.
void ExpectNoGapAtTheSeam(const IndexScreen& s) {
  // Counted so that the check cannot pass on a figure that never reaches the seam.
  int crossings = 0;
  for (int x = 0; x < 640; ++x) {
    for (auto [from, to] : {std::pair{239, 240}, {240, 239}}) {
      if (!s.At(x, from)) continue;
      ++crossings;
      // A line may step sideways as it crosses, so diagonal neighbours count too; the tests on x
      // keep the lookups inside columns 0 to 639.
      const bool continued =
          s.At(x, to) || (x > 0 && s.At(x - 1, to)) || (x < 639 && s.At(x + 1, to));
      EXPECT_TRUE(continued) << "x " << x << " row " << from;
    }
  }
  EXPECT_GT(crossings, 0);
}

class PacingHost : public testing_support::TestHost {
 public:
  std::function<void(pc::Machine&)> onPace;
  // The hook runs before the base class handles the pace, so it sees the step just drawn while
  // paces still holds the number of earlier steps.
  void Pace(pc::Machine& machine) override {
    if (onPace) onPace(machine);
    TestHost::Pace(machine);
  }
};

class VgaScrollInProcess : public ::testing::Test {
 protected:
  PacingHost host;
  pc::Machine machine{host};
  platform::Runtime runtime{machine};
  // ProgramMain takes no arguments, so the runtime must be attached before it is called, and
  // detached before the members are destroyed.
  void SetUp() override { platform::Attach(&runtime); }
  void TearDown() override { platform::Attach(nullptr); }
  IndexScreen Shown() { return testing_support::Displayed(machine.Vga()); }
};

TEST_F(VgaScrollInProcess, EachPacedStepMovesBothHalvesOneLineTowardsTheSeam) {
  std::vector<std::string> differences;
  host.onPace = [&](pc::Machine&) {
    // At the first pace the count is still 0 but the screen must already show step 1, hence the +
    // 1. Results are collected so that one comparison shows every step that is off.
    differences.push_back(FirstDifference(Shown(), AfterSteps(host.paces + 1)));
  };
  host.Type("ab");
  const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
  EXPECT_EQ(end.exitCode, -1) << "the program returns";
  ASSERT_EQ(host.paces, 42);
  EXPECT_EQ(differences, std::vector<std::string>(42, ""));
  EXPECT_EQ(FirstDifference(Shown(), AfterSteps(42)), "");
  ExpectNoGapAtTheSeam(Shown());
  EXPECT_TRUE(machine.Keys().Empty());
}

TEST(VgaScrollWaits, TheFigureWaitsForTheFirstKeyAndTheJoinedFigureForTheSecond) {
  struct Case {
    std::string keys;
    int paces;
    int steps;  // of the screen at the end
  };
  const Case cases[] = {{"", 0, 0}, {"a", 42, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PacingHost host;
    pc::Machine machine(host);
    platform::Runtime runtime(machine);
    platform::Attach(&runtime);
    host.Type(c.keys);
    const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
    EXPECT_EQ(end.exitCode, 124) << "the session ends while the program waits";
    EXPECT_EQ(host.paces, c.paces);
    EXPECT_EQ(FirstDifference(testing_support::Displayed(machine.Vga()), AfterSteps(c.steps)), "");
    // The checks above are EXPECT, which do not leave the function, so a failed case still
    // detaches the runtime before the loop body destroys it.
    platform::Attach(nullptr);
  }
}

TEST_F(VgaScrollInProcess, AnExtendedKeyAtTheFirstWaitAlsoEndsTheSecond) {
  // One F1 satisfies both waits: a DOS-style character read delivers an extended key as two codes,
  // zero and then the scan code, so only the first wait blocks.
  host.keys.push_back(pc::KeyStroke::Extended(pc::scan::kF1));
  const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
  EXPECT_EQ(end.exitCode, -1) << "the program returns";
  EXPECT_EQ(host.blockingWaits, 1);
  EXPECT_EQ(host.paces, 42);
}

// --- Headless program runs ------------------------------------------------------------------

class VgaScrollProgram : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string File(const std::string& name) const { return dir + "/" + name; }
  testing_support::ProcessResult Run(const std::string& keys) {
    return testing_support::RunProcess(testing_support::ProgramPath("vga_scroll"),
                                       {"--headless", "--keys", keys});
  }
};

TEST_F(VgaScrollProgram, SnapshotsBeforeTheFirstKeyAndAfterTheScroll) {
  // The first snapshot comes before the a that starts the scroll, the second between the scroll
  // and the b that ends the program.
  const auto r = Run("{snap:" + File("drawn.png") + "}a{snap:" + File("joined.png") + "}b");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  pc::Frame drawn, joined;
  ASSERT_TRUE(testing_support::ReadPng(File("drawn.png"), drawn));
  ASSERT_TRUE(testing_support::ReadPng(File("joined.png"), joined));
  EXPECT_EQ(FirstDifference(drawn, DrawnFigure()), "");
  EXPECT_EQ(FirstDifference(joined, AfterSteps(42)), "");
}

TEST_F(VgaScrollProgram, EndsAfterTwoKeysOrOneExtendedKey) {
  struct Case {
    std::string keys;
    int exitCode;
  };
  // A lone ordinary key leaves the second wait unanswered, so the run ends with 124, as it does in
  // process when the session ends during a wait.
  const Case cases[] = {{"ab", 0}, {"{F1}", 0}, {"{Up}", 0}, {"a", 124}, {"", 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto r = Run(c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  }
}

}  // namespace
