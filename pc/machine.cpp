/*
 * Switches the displayed screen and turns it into pixels, whole or only where it changed. A reader
 * keeps a ScreenMark between calls: RenderChanges compares the screen's stamps with the mark's
 * epoch, draws what is newer and replaces the mark, while ChangedPieces answers from the same mark
 * without moving it.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstddef>

#include "pc/font.h"

namespace pc {

Rgb TextColour(int index) {
  return StandardColour(index);
}

void Machine::SetMode(VideoMode mode) {
  mode_ = mode;
  ttyColumn = ttyRow = 0;
  switch (mode) {
    case VideoMode::kText:
      text_.Clear(0x07);
      break;
    case VideoMode::kCga640:
      cga_.Clear();
      text_.SetCursor(0, 0);
      break;
    case VideoMode::kVga640x480:
      vga_.Reset();
      text_.SetCursor(0, 0);
      break;
  }
}

void Machine::Render(Frame& frame) const {
  switch (mode_) {
    case VideoMode::kText:
      text_.ScanOut(frame);
      break;
    case VideoMode::kCga640:
      cga_.ScanOut(frame);
      break;
    case VideoMode::kVga640x480:
      vga_.ScanOut(frame);
      break;
  }
}

bool Machine::ChangedPieces(const ScreenMark& mark, std::vector<PieceMask>& pieces) const {
  if (mark.mode != mode_ || mark.epoch == 0) return false;
  // One mask covers a whole screen row, so it is repeated for each pixel row: text row 2, 16
  // pixels high, fills entries 32 to 47.
  const auto look = [&](const auto& screen, int rows, int rowHeight) {
    pieces.resize(static_cast<std::size_t>(rows) * rowHeight);
    for (int row = 0; row < rows; ++row) {
      const PieceMask changed = screen.PiecesChangedSince(row, mark.epoch);
      std::fill_n(pieces.begin() + static_cast<std::ptrdiff_t>(row) * rowHeight, rowHeight,
                  changed);
    }
  };
  switch (mode_) {
    case VideoMode::kText:
      look(text_, TextScreen::kRows, TextScreen::kCellHeight);
      break;
    case VideoMode::kCga640:
      look(cga_, CgaScreen::kHeight, 1);
      break;
    case VideoMode::kVga640x480:
      look(vga_, VgaAdapter::kHeight, 1);
      break;
  }
  return true;
}

void Machine::RenderChanges(Frame& frame, ScreenMark& mark, std::vector<PieceMask>& pieces) const {
  // Each screen counts its own epochs, so a mark from another mode cannot be compared and 0 asks
  // for everything.
  const std::uint32_t since = mark.mode == mode_ ? mark.epoch : 0;
  // The epoch is taken before the pieces are read; nothing writes in between.
  const auto scan = [&](const auto& screen, int rowHeight) {
    // If this gives 6, earlier writes bear at most 5 and count as unchanged next time, while later
    // ones bear at least 6.
    const std::uint32_t next = screen.MarkChanges();
    if (since == 0) {
      Render(frame);
      pieces.assign(static_cast<std::size_t>(frame.height), AllPieces(frame.width));
    } else {
      pieces.resize(static_cast<std::size_t>(frame.height));
      // The mask serves twice: returned, it limits what is drawn; stored in pieces, it tells the
      // caller what was.
      screen.ScanOutRows(frame, [&](int row) {
        const PieceMask changed = screen.PiecesChangedSince(row, since);
        for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y) {
          pieces[static_cast<std::size_t>(y)] = changed;
        }
        return changed;
      });
    }
    mark = {mode_, next};
  };
  switch (mode_) {
    case VideoMode::kText:
      scan(text_, TextScreen::kCellHeight);
      break;
    case VideoMode::kCga640:
      scan(cga_, 1);
      break;
    case VideoMode::kVga640x480:
      scan(vga_, 1);
      break;
  }
}

}  // namespace pc
