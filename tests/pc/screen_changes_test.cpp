// The screens' record of changes: a picture rendered piece by piece from the changes always
// equals the whole screen rendered afresh, and a write reports the pieces it touched only.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "tests/support/test_host.h"

namespace {

using pc::Frame;
using pc::Machine;
using pc::PieceMask;
using pc::VgaAdapter;
using pc::VideoMode;

// A reader that renders only the changed pieces, as a window does between two presents.
struct ChangeReader {
  Frame frame;
  Machine::ScreenMark mark;
  std::vector<PieceMask> pieces;

  // Renders the changes; what ChangedPieces foretold beforehand must be what was rendered,
  // and it must foretell a whole rendering exactly when there was one.
  void Look(const Machine& machine) {
    std::vector<PieceMask> foretold;
    const bool inPieces = machine.ChangedPieces(mark, foretold);
    const bool fresh = mark.epoch == 0 || mark.mode != machine.Mode();
    machine.RenderChanges(frame, mark, pieces);
    EXPECT_EQ(inPieces, !fresh);
    if (inPieces) {
      EXPECT_EQ(foretold, pieces);
    }
  }
  std::vector<int> ChangedRows() const {
    std::vector<int> out;
    for (std::size_t y = 0; y < pieces.size(); ++y) {
      if (pieces[y] != 0) out.push_back(static_cast<int>(y));
    }
    return out;
  }
  // The rows with pieces reported, and their pieces.
  std::vector<std::pair<int, PieceMask>> ChangedPieces() const {
    std::vector<std::pair<int, PieceMask>> out;
    for (std::size_t y = 0; y < pieces.size(); ++y) {
      if (pieces[y] != 0) out.emplace_back(static_cast<int>(y), pieces[y]);
    }
    return out;
  }
  bool SawEverything() const {
    for (const PieceMask p : pieces) {
      if (p != pc::AllPieces(frame.width)) return false;
    }
    return !pieces.empty();
  }
};

Frame Whole(const Machine& machine) {
  Frame frame;
  machine.Render(frame);
  return frame;
}

// Points the CRT controller's display start at `start`.
void SetDisplayStart(VgaAdapter& vga, std::uint32_t start) {
  vga.OutWord(VgaAdapter::kCrtcIndex,
              static_cast<std::uint16_t>(VgaAdapter::kStartHigh | (start >> 8) << 8));
  vga.OutWord(VgaAdapter::kCrtcIndex,
              static_cast<std::uint16_t>(VgaAdapter::kStartLow | (start & 0xFF) << 8));
}

// Writes `value` through the processor window at plane offset `at`, the window's bank (Paradise
// registers) moved so that it reaches the offset.
void WritePlanes(VgaAdapter& vga, std::uint32_t at, std::uint8_t value) {
  const std::uint32_t bank = at < 0x10000 ? 0 : VgaAdapter::kPage1Start / 4096;
  vga.OutWord(VgaAdapter::kGcIndex, 0x050F);
  vga.OutWord(VgaAdapter::kGcIndex, static_cast<std::uint16_t>(0x09 | bank << 8));
  vga.ReadWindow(static_cast<std::uint16_t>(at - bank * 4096));
  vga.WriteWindow(static_cast<std::uint16_t>(at - bank * 4096), value);
}

// One random operation on the displayed screen, or a mode switch now and then.
void RandomStep(Machine& machine, std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  if (pick(200) == 0) {
    const VideoMode modes[] = {VideoMode::kText, VideoMode::kCga640, VideoMode::kVga640x480};
    machine.SetMode(modes[pick(3)]);
    return;
  }
  switch (machine.Mode()) {
    case VideoMode::kText: {
      pc::TextScreen& text = machine.Text();
      switch (pick(5)) {
        case 0:
          text.DeleteRow(pick(25), static_cast<std::uint8_t>(pick(256)));
          break;
        case 1:
          text.At(pick(80), pick(25)) = {static_cast<std::uint8_t>(pick(256)),
                                         static_cast<std::uint8_t>(pick(256))};
          break;
        case 2:
          text.SetCursor(pick(80), pick(25));
          break;
        default:
          text.Put(static_cast<std::uint8_t>(pick(4) == 0 ? '\n' : 'A' + pick(26)),
                   static_cast<std::uint8_t>(pick(256)));
          break;
      }
      break;
    }
    case VideoMode::kCga640:
      if (pick(2) == 0) {
        machine.Cga().Set(pick(640), pick(200), pick(2));
      } else {
        const int x = pick(640);
        machine.Cga().FillSpan(pick(200), x, x + pick(640 - x), pick(2));
      }
      break;
    case VideoMode::kVga640x480: {
      VgaAdapter& vga = machine.Vga();
      switch (pick(15)) {
        case 0:
          vga.SetPaletteRegister(pick(16), static_cast<std::uint8_t>(pick(64)));
          break;
        case 1:
          vga.SetDac(pick(64),
                     {static_cast<std::uint8_t>(pick(64)), 0, static_cast<std::uint8_t>(pick(64))});
          break;
        case 2:
          vga.SetOverscan(static_cast<std::uint8_t>(pick(64)));
          break;
        case 3:  // the display start, through the CRT controller, often off a line's start
          vga.OutWord(VgaAdapter::kCrtcIndex,
                      static_cast<std::uint16_t>(VgaAdapter::kStartHigh | pick(0xA0) << 8));
          vga.OutWord(VgaAdapter::kCrtcIndex,
                      static_cast<std::uint16_t>(VgaAdapter::kStartLow | pick(256) << 8));
          break;
        case 4:  // the bank of the window (Paradise registers)
          vga.OutWord(VgaAdapter::kGcIndex, 0x050F);
          vga.OutWord(VgaAdapter::kGcIndex, static_cast<std::uint16_t>(0x09 | pick(11) << 12));
          break;
        case 5:
          vga.OutWord(VgaAdapter::kSeqIndex, static_cast<std::uint16_t>(0x02 | pick(16) << 8));
          break;
        case 6:
          vga.SetPixel(pick(640), pick(480), static_cast<std::uint8_t>(pick(16)));
          break;
        case 7:  // a display start anywhere, most often near the end of the planes
          SetDisplayStart(
              vga, static_cast<std::uint32_t>(pick(2) == 0 ? pick(0x10000) : 0xFF00 + pick(0x100)));
          break;
        case 8: {  // a byte of the displayed page, wherever the display starts
          const auto at = vga.DisplayStart() + static_cast<std::uint32_t>(pick(480 * 80));
          WritePlanes(vga, at, static_cast<std::uint8_t>(pick(256)));
          break;
        }
        case 9:  // the logical function (XOR as the demonstrations draw) and the rotation
          vga.OutWord(VgaAdapter::kGcIndex, static_cast<std::uint16_t>(0x03 | pick(32) << 8));
          break;
        default: {
          const auto offset = static_cast<std::uint16_t>(pick(65536));
          vga.ReadWindow(offset);
          vga.WriteWindow(offset, static_cast<std::uint8_t>(pick(256)));
          break;
        }
      }
      break;
    }
  }
}

// One long run of random steps, checked in shards: every shard replays the run from its start,
// the same steps and the same looks of the same readers, and compares the readers' pictures
// with the whole screen in its own stretch of steps only. Together the shards check every step
// of the run, as one test of the whole run would, and they run side by side.
constexpr int kRunSteps = 30000;
constexpr int kRunShards = 6;
int FirstStepOfShard(int shard) {
  return shard * kRunSteps / kRunShards;
}

class ScreenChangesRun : public ::testing::TestWithParam<int> {};

TEST_P(ScreenChangesRun, RowsRenderedFromTheChangesAlwaysGiveTheWholePicture) {
  // Given a machine in each mode and two readers that look at different rates
  testing_support::TestHost host;
  Machine machine(host);
  std::mt19937 random(15);
  ChangeReader often;
  ChangeReader seldom;
  ChangeReader atRandom;
  std::mt19937 lookRandom(7);
  const int first = FirstStepOfShard(GetParam());
  const int end = FirstStepOfShard(GetParam() + 1);
  for (int step = 0; step < end; ++step) {
    // When random writes, register changes and mode switches happen between their looks
    RandomStep(machine, random);
    const bool compare = step >= first;
    // The whole screen of this step, rendered once for the readers that look at it.
    std::optional<Frame> whole;
    const auto wholeScreen = [&]() -> const Frame& {
      if (!whole) whole = Whole(machine);
      return *whole;
    };
    if (step % 3 == 0) {
      often.Look(machine);
      // Then the picture kept from the changed rows is the whole screen rendered afresh
      if (compare) {
        ASSERT_EQ(often.frame.pixels, wholeScreen().pixels) << "step " << step;
        ASSERT_EQ(often.frame.border, wholeScreen().border) << "step " << step;
      }
    }
    if (step % 97 == 0) {
      seldom.Look(machine);
      if (compare) {
        ASSERT_EQ(seldom.frame.pixels, wholeScreen().pixels) << "step " << step;
      }
    }
    if (lookRandom() % 5 == 0) {
      atRandom.Look(machine);
      if (compare) {
        ASSERT_EQ(atRandom.frame.pixels, wholeScreen().pixels) << "step " << step;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, ScreenChangesRun, ::testing::Range(0, kRunShards),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "steps_" + std::to_string(FirstStepOfShard(param.param)) +
                                  "_to_" + std::to_string(FirstStepOfShard(param.param + 1) - 1);
                         });

TEST(ScreenChanges, AVgaWriteReportsOnlyThePiecesThatShowItsGroupOfFourBytes) {
  using Pieces = std::vector<std::pair<int, PieceMask>>;
  struct Case {
    const char* what;
    std::uint32_t displayStart;
    std::uint32_t at;  // the plane offset written
    Pieces pieces;     // the displayed rows and pieces reported
  };
  constexpr std::uint32_t kLast = 0xFFFF;  // the highest display start
  const Case cases[] = {
      {"first piece of a row", 0, 200 * 80 + 3, {{200, 1u << 0}}},
      {"second piece", 0, 200 * 80 + 4, {{200, 1u << 1}}},
      {"last byte of the page", 0, 479 * 80 + 79, {{479, 1u << 19}}},
      {"below the page", 0, 480 * 80, {}},
      {"start inside a line", 40, 200 * 80 + 3, {{199, 1u << 10}}},
      {"start off a group: two rows share it", 2, 200 * 80 + 3, {{199, 1u << 19}, {200, 1u << 0}}},
      {"start off a group: two pieces share it", 2, 200 * 80 + 40, {{200, 3u << 9}}},
      {"above a start off a group", 2, 1, {{0, 1u << 0}}},
      {"above a start, group apart", 4, 3, {}},
      {"highest start, its first byte", kLast, kLast, {{0, 1u << 0}}},
      {"highest start, the group before", kLast, kLast - 4, {}},
      {"highest start, last byte of the page", kLast, kLast + 479 * 80 + 79, {{479, 1u << 19}}},
      {"highest start, past the page", kLast, kLast + 480 * 80 + 1, {}},
      {"last byte of the planes", kLast, VgaAdapter::kPlaneBytes - 1, {}},
  };
  for (const Case& c : cases) {
    testing_support::TestHost host;
    Machine machine(host);
    ChangeReader reader;
    // Given a reader that has seen the VGA screen with its display start
    machine.SetMode(VideoMode::kVga640x480);
    SetDisplayStart(machine.Vga(), c.displayStart);
    reader.Look(machine);
    EXPECT_TRUE(reader.SawEverything()) << c.what;  // the first look renders everything
    reader.Look(machine);
    EXPECT_TRUE(reader.ChangedPieces().empty()) << c.what;
    // When one byte of the planes is written, then only the pieces that show its group of
    // four bytes are rendered again
    WritePlanes(machine.Vga(), c.at, 0xFF);
    reader.Look(machine);
    EXPECT_EQ(reader.ChangedPieces(), c.pieces) << c.what;
    EXPECT_EQ(reader.frame.pixels, Whole(machine).pixels) << c.what;
  }
}

TEST(ScreenChanges, APixelOrCellReportsOnlyItsPiece) {
  using Pieces = std::vector<std::pair<int, PieceMask>>;
  struct Case {
    const char* what;
    VideoMode mode;
    void (*change)(Machine&);
    Pieces pieces;
  };
  // The 16 pixel rows from text row `row` on, each with `pieces`.
  auto cellRows = [](int row, PieceMask pieces) {
    Pieces out;
    for (int y = row * 16; y < row * 16 + 16; ++y) out.emplace_back(y, pieces);
    return out;
  };
  Pieces lastTwoTextRows = cellRows(23, 0xFFFFF);
  for (const auto& p : cellRows(24, 0xFFFFF)) lastTwoTextRows.push_back(p);
  const Case cases[] = {
      {"VGA pixel",
       VideoMode::kVga640x480,
       [](Machine& m) { m.Vga().SetPixel(5, 123, 9); },
       {{123, 1u << 0}}},
      {"VGA last pixel",
       VideoMode::kVga640x480,
       [](Machine& m) { m.Vga().SetPixel(639, 479, 9); },
       {{479, 1u << 19}}},
      {"CGA pixel",
       VideoMode::kCga640,
       [](Machine& m) { m.Cga().Set(100, 50, 1); },
       {{50, 1u << 3}}},
      {"CGA span",
       VideoMode::kCga640,
       [](Machine& m) { m.Cga().FillSpan(10, 30, 100, 1); },
       {{10, 0xFu}}},
      {"text cell", VideoMode::kText,
       [](Machine& m) {
         m.Text().SetCursor(3, 2);
         m.Text().Put('x', 0x1E);
       },
       cellRows(2, 1u << 0)},
      {"text cells in two pieces", VideoMode::kText,
       [](Machine& m) {
         m.Text().SetCursor(7, 2);
         m.Text().Put('x', 0x1E);
         m.Text().Put('y', 0x1E);
       },
       cellRows(2, 3u << 1)},
      {"last text cell", VideoMode::kText,
       [](Machine& m) {
         m.Text().At(79, 24) = {'z', 0x4F};
       },
       cellRows(24, 1u << 19)},
      {"text row deleted", VideoMode::kText, [](Machine& m) { m.Text().DeleteRow(23, 0x07); },
       lastTwoTextRows},
      {"text cursor moved", VideoMode::kText, [](Machine& m) { m.Text().SetCursor(10, 10); }, {}},
  };
  for (const Case& c : cases) {
    testing_support::TestHost host;
    Machine machine(host);
    ChangeReader reader;
    // Given a reader that has seen the screen
    machine.SetMode(c.mode);
    reader.Look(machine);
    EXPECT_TRUE(reader.SawEverything()) << c.what;
    // When a pixel, a span or a cell changes, then only the pieces that hold it are rendered
    c.change(machine);
    reader.Look(machine);
    EXPECT_EQ(reader.ChangedPieces(), c.pieces) << c.what;
    EXPECT_EQ(reader.frame.pixels, Whole(machine).pixels) << c.what;
  }
}

TEST(ScreenChanges, ColoursDisplayStartAndModeSwitchesRenderEverything) {
  struct Case {
    const char* what;
    void (*change)(Machine&);
  };
  const Case cases[] = {
      {"DAC",
       [](Machine& m) {
         m.Vga().SetDac(1, {63, 0, 0});
       }},
      {"palette", [](Machine& m) { m.Vga().SetPaletteRegister(3, 0x3F); }},
      {"overscan", [](Machine& m) { m.Vga().SetOverscan(4); }},
      {"display start", [](Machine& m) { SetDisplayStart(m.Vga(), 81); }},
      {"mode switch to VGA again", [](Machine& m) { m.SetMode(VideoMode::kVga640x480); }},
      {"mode switch to CGA", [](Machine& m) { m.SetMode(VideoMode::kCga640); }},
  };
  for (const Case& c : cases) {
    testing_support::TestHost host;
    Machine machine(host);
    ChangeReader reader;
    // Given a reader that has seen the VGA screen
    machine.SetMode(VideoMode::kVga640x480);
    reader.Look(machine);
    reader.Look(machine);
    ASSERT_TRUE(reader.ChangedPieces().empty()) << c.what;
    // When the colours, the display start or the mode change, then every piece is rendered
    c.change(machine);
    reader.Look(machine);
    EXPECT_TRUE(reader.SawEverything()) << c.what;
    EXPECT_EQ(reader.frame.pixels, Whole(machine).pixels) << c.what;
  }
}

TEST(ScreenChanges, AWriteReportsOnlyTheRowsItTouches) {
  testing_support::TestHost host;
  Machine machine(host);
  ChangeReader reader;
  // Given a reader that has seen the VGA screen
  machine.SetMode(VideoMode::kVga640x480);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows().size(), 480u);  // the first look renders everything
  reader.Look(machine);
  EXPECT_TRUE(reader.ChangedRows().empty());
  // When one pixel is set, then only its row is rendered again
  machine.Vga().SetPixel(5, 123, 9);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows(), std::vector<int>{123});
  // When the display start lies 40 bytes into a line, then a write to the start of memory
  // line 200 shows in the displayed row that holds it, 199, only
  machine.Vga().OutWord(VgaAdapter::kCrtcIndex, VgaAdapter::kStartLow | 40 << 8);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows().size(), 480u);
  machine.Vga().WriteWindow(200 * 80 + 3, 0xFF);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows(), (std::vector<int>{199}));
  // When the DAC changes, then every row is rendered again
  machine.Vga().SetDac(1, {63, 0, 0});
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows().size(), 480u);

  // Given the text screen, when one character is written, then its 16 pixel rows are rendered
  machine.SetMode(VideoMode::kText);
  reader.Look(machine);
  machine.Text().SetCursor(3, 2);
  machine.Text().Put('x', 0x1E);
  reader.Look(machine);
  std::vector<int> cellRows;
  for (int y = 32; y < 48; ++y) cellRows.push_back(y);
  EXPECT_EQ(reader.ChangedRows(), cellRows);
  // and moving the cursor alone renders nothing
  machine.Text().SetCursor(10, 10);
  reader.Look(machine);
  EXPECT_TRUE(reader.ChangedRows().empty());
}

}  // namespace
