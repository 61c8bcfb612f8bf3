// dac_ramp: the bars, the straight palette with the red ramp, and the exact restoration of the
// palette, the overscan and DAC registers 0 to 15; in process, where the colour tables can be
// read at every key wait, and as a headless program run with snapshots.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "demos/program_main.h"
#include "tests/support/run_program.h"
#include "tests/support/test_host.h"
#include "tests/support/vga_reference.h"

namespace {

using testing_support::IndexScreen;

// Bar k (colour k) at x = 40k to 40k + 39, y = 100 to 139, on black.
const IndexScreen& Bars() {
  // The reference picture is built on the first call and then shared by the in-process and the
  // headless tests. Integer division gives the colour: x = 79 yields 1, x = 80 yields 2 and x =
  // 639 yields 15.
  static const IndexScreen bars = [] {
    IndexScreen s;
    for (int y = 100; y <= 139; ++y)
      for (int x = 0; x < 640; ++x) s.At(x, y) = static_cast<std::uint8_t>(x / 40);
    return s;
  }();
  return bars;
}

// The colour tables of the adapter.
struct ColourTables {
  std::array<std::uint8_t, 16> palette{};
  std::uint8_t overscan = 0;
  std::array<pc::DacEntry, 256> dac{};
  // Compares all three tables entry by entry, so one register left wrong is enough to make two
  // snapshots differ.
  friend bool operator==(const ColourTables&, const ColourTables&) = default;

  // Copies the registers out by value, so a snapshot keeps its contents while the program goes on
  // changing the adapter.
  static ColourTables Of(const pc::VgaAdapter& vga) {
    ColourTables t;
    for (int i = 0; i < 16; ++i) t.palette[i] = vga.PaletteRegister(i);
    t.overscan = vga.Overscan();
    for (int i = 0; i < 256; ++i) t.dac[i] = vga.Dac(i);
    return t;
  }
};

// A test host that looks at the machine whenever the program waits for a key, and then gives
// it one key, as long as it has keys to give.
class KeyWaitHost : public testing_support::TestHost {
 public:
  // Called before TestHost::WaitInput handles the wait, so `wait` is 0 at the first blocking wait,
  // 1 at the second and 2 at the third.
  std::function<void(pc::Machine&, int wait)> onWait;
  int keysToGive = 0;
  void WaitInput(pc::Machine& machine, pc::InputWait wait) override {
    if (wait == pc::InputWait::kBlocking && onWait) onWait(machine, blockingWaits);
    // A key is added only when the machine holds none, so keys cannot pile up and each pause of
    // the program can be observed separately.
    if (keysToGive > 0 && machine.Keys().Empty()) {
      --keysToGive;
      keys.push_back(pc::KeyStroke::Char('k'));
    }
    TestHost::WaitInput(machine, wait);
  }
};

// The members are declared in the order they depend on each other: the machine refers to the host
// and the runtime to the machine. TearDown detaches the runtime before these members are
// destroyed.
class DacRampInProcess : public ::testing::Test {
 protected:
  KeyWaitHost host;
  pc::Machine machine{host};
  platform::Runtime runtime{machine};
  void SetUp() override { platform::Attach(&runtime); }
  void TearDown() override { platform::Attach(nullptr); }
};

TEST_F(DacRampInProcess, TheTablesPassThroughRampAndBackToWhatTheyHeld) {
  // At the first wait the tables are set to values of the test's own, so that restoring
  // anything but the saved contents shows.
  ColourTables atStart, duringRamp, restored;
  IndexScreen screenAtStart;
  host.onWait = [&](pc::Machine& m, int wait) {
    pc::VgaAdapter& vga = m.Vga();
    if (wait == 0) {
      // Taken before the tables are overwritten below, so it holds the picture under the program's
      // own colours.
      screenAtStart = testing_support::Displayed(vga);
      // The values run from 63 down to 33, so no register already holds its straight value 0 to
      // 15, and a ramp that left the palette alone would be noticed.
      for (int i = 0; i < 16; ++i) vga.SetPaletteRegister(i, static_cast<std::uint8_t>(63 - 2 * i));
      vga.SetOverscan(5);
      for (int i = 0; i < 256; ++i) {
        // Modulo 64 keeps each component within 0 to 63. Entry 5 becomes {5, 15, 36}, whereas the
        // ramp makes it {23, 0, 0}.
        vga.SetDac(i, {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 3) % 64),
                       static_cast<std::uint8_t>((i * 7 + 1) % 64)});
      }
      atStart = ColourTables::Of(vga);
    } else if (wait == 1) {
      duringRamp = ColourTables::Of(vga);
    } else if (wait == 2) {
      restored = ColourTables::Of(vga);
    }
  };
  host.keysToGive = 3;
  const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
  EXPECT_EQ(end.exitCode, -1) << "the program returns";
  EXPECT_EQ(host.blockingWaits, 3);

  EXPECT_EQ(testing_support::FirstDifference(screenAtStart, Bars()), "");

  // The expected ramp state starts from the test's own values and replaces just the first 16
  // palette registers and DAC entries. Level 4i + 3 runs from 3 at i = 0 to 63 at i = 15.
  ColourTables ramp = atStart;
  for (int i = 0; i < 16; ++i) {
    ramp.palette[i] = static_cast<std::uint8_t>(i);
    ramp.dac[i] = {static_cast<std::uint8_t>(4 * i + 3), 0, 0};
  }
  EXPECT_EQ(duringRamp.palette, ramp.palette);
  EXPECT_EQ(duringRamp.overscan, 5);
  EXPECT_EQ(duringRamp.dac, ramp.dac) << "DAC 16 to 255 untouched";
  EXPECT_EQ(restored, atStart);
  // Read once more after the program has returned, so a change made after the third key would show
  // too.
  EXPECT_EQ(ColourTables::Of(machine.Vga()), atStart);
}

TEST_F(DacRampInProcess, DuringTheRampColourFifteenIsFullRedAndColourZeroLevelThree) {
  std::vector<pc::Rgb> shown;
  std::vector<pc::DacEntry> levels;
  host.onWait = [&](pc::Machine& m, int wait) {
    if (wait != 1) return;
    const pc::VgaAdapter& vga = m.Vga();
    for (int k = 0; k < 16; ++k) {
      // Follows the path of a displayed colour: pixel to palette register to DAC entry. The point
      // lies inside bar k, for example x = 140 for bar 3, which covers 120 to 159.
      levels.push_back(vga.Dac(vga.PaletteRegister(vga.DisplayedPixel(40 * k + 20, 120))));
      shown.push_back(vga.ColourRgb(vga.DisplayedPixel(40 * k + 20, 120)));
    }
    // A point outside the bars has colour 0, which the ramp lifts from black to red level 3.
    levels.push_back(vga.Dac(vga.PaletteRegister(vga.DisplayedPixel(5, 5))));
  };
  host.keysToGive = 2;
  const sys::Termination end = testing_support::ExpectTermination([] { ProgramMain(); });
  EXPECT_EQ(end.exitCode, 124) << "the third wait finds no key";
  // Sixteen bars and one background sample; the check also guards the indexing below if the second
  // wait was never reached.
  ASSERT_EQ(levels.size(), 17u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(levels[k], (pc::DacEntry{static_cast<std::uint8_t>(4 * k + 3), 0, 0})) << k;
    EXPECT_EQ(shown[k], pc::MakeRgb(testing_support::Level8(4 * k + 3), 0, 0)) << k;
  }
  EXPECT_EQ(levels[16], (pc::DacEntry{3, 0, 0})) << "the background";
  EXPECT_EQ(shown[15], pc::MakeRgb(255, 0, 0));
}

// --- Headless program runs ------------------------------------------------------------------

class DacRampProgram : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string File(const std::string& name) const { return dir + "/" + name; }
  testing_support::ProcessResult Run(const std::string& keys) {
    return testing_support::RunProcess(testing_support::ProgramPath("dac_ramp"),
                                       {"--headless", "--keys", keys});
  }
};

TEST_F(DacRampProgram, BarsThenRedsThenTheFirstColoursAgain) {
  // Each snapshot stands before the key that ends its wait, so it records the screen while the
  // program is still pausing there.
  const auto r = Run("{snap:" + File("bars.png") + "}a{snap:" + File("reds.png") +
                     "}b{snap:" + File("restored.png") + "}c");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  pc::Frame bars, reds, restored;
  ASSERT_TRUE(testing_support::ReadPng(File("bars.png"), bars));
  ASSERT_TRUE(testing_support::ReadPng(File("reds.png"), reds));
  ASSERT_TRUE(testing_support::ReadPng(File("restored.png"), restored));
  EXPECT_EQ(testing_support::FirstDifference(bars, Bars()), "");
  EXPECT_EQ(testing_support::FirstDifference(restored, Bars()), "");
  // The size is settled first because the loops below address every pixel of a 640 by 480 frame.
  ASSERT_EQ(reds.width, 640);
  ASSERT_EQ(reds.height, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Pixels outside the bars are checked as well: index 0 gives level 3, so the background must
      // be dark red.
      const int index = Bars().At(x, y);
      ASSERT_EQ(reds.At(x, y), pc::MakeRgb(testing_support::Level8(4 * index + 3), 0, 0))
          << x << "," << y;
    }
  }
}

TEST_F(DacRampProgram, ThreeKeysEndTheProgramAndAnExtendedKeyCountsForTwo) {
  struct Case {
    std::string keys;
    int exitCode;
  };
  // An extended key satisfies two waits, so "{F1}c" makes 2 + 1 = 3 and ends normally, while
  // "{F1}" alone makes 2 and leaves the third wait without a key, giving 124.
  const Case cases[] = {{"abc", 0}, {"{F1}c", 0}, {"a{Up}", 0}, {"ab", 124}, {"{F1}", 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto r = Run(c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  }
}

}  // namespace
