// The screens' record of changed rows: a picture rendered row by row from the changes always
// equals the whole screen rendered afresh, and a write reports the rows it touched only.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pc/machine.h"
#include "tests/support/test_host.h"

namespace {

using pc::Frame;
using pc::Machine;
using pc::VgaAdapter;
using pc::VideoMode;

// A reader that renders only the changed rows, as a window does between two presents.
struct ChangeReader {
  Frame frame;
  Machine::ScreenMark mark;
  std::vector<bool> rows;

  void Look(const Machine& machine) { machine.RenderChanges(frame, mark, rows); }
  std::vector<int> ChangedRows() const {
    std::vector<int> out;
    for (std::size_t y = 0; y < rows.size(); ++y) {
      if (rows[y]) out.push_back(static_cast<int>(y));
    }
    return out;
  }
};

Frame Whole(const Machine& machine) {
  Frame frame;
  machine.Render(frame);
  return frame;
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
      switch (pick(12)) {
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

TEST(ScreenChanges, RowsRenderedFromTheChangesAlwaysGiveTheWholePicture) {
  // Given a machine in each mode and two readers that look at different rates
  testing_support::TestHost host;
  Machine machine(host);
  std::mt19937 random(15);
  ChangeReader often;
  ChangeReader seldom;
  for (int step = 0; step < 20000; ++step) {
    // When random writes, register changes and mode switches happen between their looks
    RandomStep(machine, random);
    if (step % 3 == 0) {
      often.Look(machine);
      // Then the picture kept from the changed rows is the whole screen rendered afresh
      const Frame whole = Whole(machine);
      ASSERT_EQ(often.frame.pixels, whole.pixels) << "step " << step;
      ASSERT_EQ(often.frame.border, whole.border) << "step " << step;
    }
    if (step % 97 == 0) {
      seldom.Look(machine);
      ASSERT_EQ(seldom.frame.pixels, Whole(machine).pixels) << "step " << step;
    }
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
  // When the display start lies 40 bytes into a line, then a write to memory line 200 shows in
  // the two displayed rows that share it
  machine.Vga().OutWord(VgaAdapter::kCrtcIndex, VgaAdapter::kStartLow | 40 << 8);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows().size(), 480u);
  machine.Vga().WriteWindow(200 * 80 + 3, 0xFF);
  reader.Look(machine);
  EXPECT_EQ(reader.ChangedRows(), (std::vector<int>{199, 200}));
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
