// vga_boxes: the static figure, every figure of a pass as it is shown between two retraces,
// the colours of the passes and the end after a key found between passes; in process, where
// every frame can be looked at, and as a headless program run with snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
using testing_support::LinePixels;

constexpr int kFiguresPerPass = 111;

// The figure with top-left corner (x, y), width w and height h: the pixels its six runs touch
// an odd number of times (the box's four edges, then both diagonals).
std::vector<std::vector<int>> RunParity(int x, int y, int w, int h) {
  std::vector<std::vector<int>> count(640, std::vector<int>(480, 0));
  for (int i = 0; i < w; ++i) {
    ++count[x + i][y];
    ++count[x + i][y + h];
  }
  for (int i = 0; i < h; ++i) {
    ++count[x][y + i];
    ++count[x + w][y + i];
  }
  for (auto [px, py] : LinePixels(x, y, x + w, y + h)) ++count[px][py];
  for (auto [px, py] : LinePixels(x, y + h, x + w, y)) ++count[px][py];
  return count;
}

// The border and both screen diagonals in light grey on black.
const IndexScreen& StaticFigure() {
  static const IndexScreen figure = [] {
    IndexScreen s;
    const auto count = RunParity(0, 0, 639, 479);
    for (int x = 0; x < 640; ++x)
      for (int y = 0; y < 480; ++y)
        if (count[x][y] > 0) s.At(x, y) = 7;
    return s;
  }();
  return figure;
}

// Figure k of a pass in `colour`, XORed onto the static figure.
IndexScreen FigureOnStatic(int k, int colour) {
  IndexScreen s = StaticFigure();
  const auto count = RunParity(2 * k, 2 * k, 639 - 4 * k, 479 - 4 * k);
  for (int x = 0; x < 640; ++x)
    for (int y = 0; y < 480; ++y)
      if (count[x][y] % 2) s.At(x, y) = static_cast<std::uint8_t>(s.At(x, y) ^ colour);
  return s;
}

// The colour of pass p (from 0): 9 to 14, then 1 to 14 over and over.
int PassColour(int p) {
  return p < 6 ? 9 + p : 1 + (p - 6) % 14;
}

// A test host that looks at the displayed page whenever the program's retrace wait reaches the
// start of a frame (the picture of the frame that has just ended), and at every key test.
class WatchingHost : public testing_support::TestHost {
 public:
  std::function<void(pc::Machine&, int frame)> onFrame;
  std::function<void(pc::Machine&, int poll)> onPoll;
  int frames = 0;

  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override {
    if (nextEdge > now && nextEdge % pc::VgaAdapter::kFrameNanos == 0 && onFrame) {
      onFrame(machine, frames);
      ++frames;
    }
    TestHost::AwaitEdge(machine, nextEdge);
  }
  void WaitInput(pc::Machine& machine, pc::InputWait wait) override {
    if (onPoll) onPoll(machine, polls);
    TestHost::WaitInput(machine, wait);
  }
};

class VgaBoxesInProcess : public ::testing::Test {
 protected:
  WatchingHost host;
  pc::Machine machine{host};
  platform::Runtime runtime{machine};
  void SetUp() override { platform::Attach(&runtime); }
  void TearDown() override { platform::Attach(nullptr); }

  // Runs the program; the key 'x' arrives at key test number `keyAtPoll` (from 0).
  sys::Termination Run(int keyAtPoll) {
    host.onPoll = [this, keyAtPoll](pc::Machine&, int poll) {
      if (poll == keyAtPoll) host.Type("x");
      if (poll > keyAtPoll) {
        throw sys::Termination{sys::EndKind::kSessionEnd, 99, {}, "the key went unnoticed"};
      }
    };
    return testing_support::ExpectTermination([] { EXPECT_EQ(ProgramMain(), 0); });
  }
};

TEST_F(VgaBoxesInProcess, EveryFigureOfThePassesIsShownForOneFrameOverTheStaticFigure) {
  // Frame 0 shows the static figure; then frame 2j + 1 shows figure j (counted over all
  // passes) and frame 2j + 2 the static figure again.
  const IndexScreen& still = StaticFigure();
  int checked = 0;
  host.onFrame = [&](pc::Machine& m, int frame) {
    const IndexScreen shown = testing_support::Displayed(m.Vga());
    if (frame % 2 == 0) {
      ASSERT_EQ(FirstDifference(shown, still), "") << "frame " << frame;
    } else {
      const int j = (frame - 1) / 2;
      const int pass = j / kFiguresPerPass, k = j % kFiguresPerPass;
      ASSERT_EQ(FirstDifference(shown, FigureOnStatic(k, PassColour(pass))), "")
          << "pass " << pass << " figure " << k;
    }
    ++checked;
  };
  const sys::Termination end = Run(1);  // the key is found after the second pass
  EXPECT_EQ(end.exitCode, -1) << "the program returns";
  EXPECT_EQ(host.frames, 2 * 2 * kFiguresPerPass);
  EXPECT_EQ(checked, host.frames);
  EXPECT_EQ(host.polls, 2);
  EXPECT_EQ(FirstDifference(testing_support::Displayed(machine.Vga()), still), "");
}

TEST_F(VgaBoxesInProcess, PassesCycleThroughColoursOneToFourteen) {
  // The first figure of each pass lies on the static figure: its pixels show 7 XOR colour,
  // but for the corners (639, 0) and (0, 479), which stay 7.
  std::vector<int> colours;
  host.onFrame = [&](pc::Machine& m, int frame) {
    if (frame % (2 * kFiguresPerPass) != 1) return;
    const pc::VgaAdapter& vga = m.Vga();
    colours.push_back(vga.DisplayedPixel(100, 0) ^ 7);
    EXPECT_EQ(vga.DisplayedPixel(639, 0), 7);
    EXPECT_EQ(vga.DisplayedPixel(0, 479), 7);
    EXPECT_EQ(vga.DisplayedPixel(0, 0), colours.back() ^ 7);
    EXPECT_EQ(vga.DisplayedPixel(639, 479), colours.back() ^ 7);
    EXPECT_EQ(vga.DisplayedPixel(639, 200), colours.back() ^ 7);
  };
  Run(21);
  const std::vector<int> expected = {9, 10, 11, 12, 13, 14, 1,  2,  3,  4, 5,
                                     6, 7,  8,  9,  10, 11, 12, 13, 14, 1, 2};
  EXPECT_EQ(colours, expected);
}

TEST_F(VgaBoxesInProcess, FiguresOnTheBlackBackground) {
  host.onFrame = [&](pc::Machine& m, int frame) {
    if (frame % 2 == 0 || frame > 2 * kFiguresPerPass) return;
    const int k = (frame - 1) / 2;
    if (k == 0) return;
    const int x = 2 * k, y = 2 * k, w = 639 - 4 * k, h = 479 - 4 * k;
    const pc::VgaAdapter& vga = m.Vga();
    SCOPED_TRACE(k);
    EXPECT_EQ(vga.DisplayedPixel(x, y), 9);
    EXPECT_EQ(vga.DisplayedPixel(x + w, y + h), 9);
    EXPECT_EQ(vga.DisplayedPixel(x + w, y), 0);
    EXPECT_EQ(vga.DisplayedPixel(x, y + h), 0);
    if (k == kFiguresPerPass - 1) {
      // The last figure spans x 220 to 419 and y 220 to 259.
      int minX = 640, maxX = -1, minY = 480, maxY = -1;
      const IndexScreen& still = StaticFigure();
      for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px)
          if (vga.DisplayedPixel(px, py) != still.At(px, py)) {
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
          }
      EXPECT_EQ(minX, 220);
      EXPECT_EQ(maxX, 419);
      EXPECT_EQ(minY, 220);
      EXPECT_EQ(maxY, 259);
    }
  };
  Run(0);
}

TEST_F(VgaBoxesInProcess, AKeyPressedDuringAPassEndsTheProgramAfterThatPassAndStaysUnread) {
  host.onFrame = [](pc::Machine& m, int frame) {
    if (frame == 100) m.Keys().Push(pc::KeyStroke::Char('q'));
  };
  host.onPoll = [](pc::Machine&, int poll) {
    if (poll > 0) throw sys::Termination{sys::EndKind::kSessionEnd, 99, {}, ""};
  };
  const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
  EXPECT_EQ(end.exitCode, -1) << "the program returns after the first pass";
  EXPECT_EQ(host.frames, 2 * kFiguresPerPass);
  EXPECT_EQ(host.polls, 1);
  ASSERT_FALSE(machine.Keys().Empty());
  EXPECT_EQ(machine.Keys().Front(), pc::KeyStroke::Char('q'));
  EXPECT_EQ(FirstDifference(testing_support::Displayed(machine.Vga()), StaticFigure()), "");
}

TEST_F(VgaBoxesInProcess, TheStaticFigureSetsTheWholeBorderAndBothDiagonals) {
  host.onFrame = [](pc::Machine& m, int frame) {
    if (frame != 0) return;
    const pc::VgaAdapter& vga = m.Vga();
    for (int x = 0; x < 640; ++x) {
      EXPECT_EQ(vga.DisplayedPixel(x, 0), 7) << x;
      EXPECT_EQ(vga.DisplayedPixel(x, 479), 7) << x;
    }
    for (int y = 0; y < 480; ++y) {
      EXPECT_EQ(vga.DisplayedPixel(0, y), 7) << y;
      EXPECT_EQ(vga.DisplayedPixel(639, y), 7) << y;
    }
    EXPECT_EQ(vga.DisplayedPixel(320, 240), 7);
    EXPECT_EQ(vga.DisplayedPixel(1, 1), 7);
    EXPECT_EQ(vga.DisplayedPixel(1, 478), 7);
    EXPECT_EQ(vga.DisplayedPixel(320, 100), 0);
  };
  Run(0);
}

// --- Headless program runs ------------------------------------------------------------------

class VgaBoxesProgram : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string File(const std::string& name) const { return dir + "/" + name; }
  testing_support::ProcessResult Run(const std::vector<std::string>& args) {
    return testing_support::RunProcess(testing_support::ProgramPath("vga_boxes"), args);
  }
  void ExpectStatic(const std::string& png) {
    pc::Frame frame;
    ASSERT_TRUE(testing_support::ReadPng(png, frame)) << png;
    EXPECT_EQ(FirstDifference(frame, StaticFigure()), "") << png;
  }
};

TEST_F(VgaBoxesProgram, TheScreenIsTheStaticFigureAfterEveryPassAndAtTheEnd) {
  // A snapshot at the key test after the first pass and after the second; the key arrives
  // 300 frames in, so the test after the fourth pass (888 frames) finds it.
  const auto r = Run(
      {"--headless", "--keys",
       "{snap:" + File("pass1.png") + "}{frames:1}{snap:" + File("pass2.png") + "}{frames:300}x",
       "--final-snap", File("end.png")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectStatic(File("pass1.png"));
  ExpectStatic(File("pass2.png"));
  ExpectStatic(File("end.png"));
}

TEST_F(VgaBoxesProgram, ShotsCatchTheAnimationAndScriptTimeIsSessionTime) {
  // Frame 300 comes in the second pass (frames 222 to 443); its start shows the picture of
  // frame 299, a figure, and the start of frame 301 the static figure. The x typed at frame
  // 301 is found at the key test after that pass, before the shot due in the third pass.
  const auto r = Run({"--headless", "--keys",
                      "{frames:300}{shot:" + File("f.png") + "}{frames:1}{shot:" + File("g.png") +
                          "}x{frames:200}{shot:" + File("late.png") + "}",
                      "--final-snap", File("end.png")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  pc::Frame f;
  ASSERT_TRUE(testing_support::ReadPng(File("f.png"), f));
  EXPECT_NE(FirstDifference(f, StaticFigure()), "");
  ExpectStatic(File("g.png"));
  ExpectStatic(File("end.png"));
  EXPECT_FALSE(std::filesystem::exists(File("late.png")));
}

TEST_F(VgaBoxesProgram, AKeyWaitingAtTheFirstTestEndsTheProgram) {
  const auto r = Run({"--headless", "--keys", "x", "--final-snap", File("end.png")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectStatic(File("end.png"));
}

}  // namespace
