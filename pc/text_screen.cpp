/*
 * Keeps a grid of character cells with a cursor and turns it into pixels. Put acts on control
 * codes and passes other characters to PutGlyph; both reach LineFeed, which scrolls through
 * DeleteRow on the bottom row. Edits record the touched pieces in changes_, so a caller can redraw
 * only those, while ScanOut draws them all.
 */
#include "pc/text_screen.h"

#include <algorithm>

#include "pc/colours.h"
#include "pc/font.h"

namespace pc {

void TextScreen::Clear(std::uint8_t attr) {
  cells_.fill(TextCell{' ', attr});
  changes_.TouchAll();
  cursorX_ = cursorY_ = 0;
}

void TextScreen::SetCursor(int x, int y) {
  cursorX_ = std::clamp(x, 0, kColumns - 1);
  cursorY_ = std::clamp(y, 0, kRows - 1);
}

void TextScreen::ScrollUp(std::uint8_t attr) {
  DeleteRow(0, attr);
}

void TextScreen::DeleteRow(int row, std::uint8_t attr) {
  if (row < 0 || row >= kRows) return;
  auto first = cells_.begin() + row * kColumns;
  // The ranges overlap, which std::copy allows because the destination starts before the source.
  // For row 24 the source is empty and only the fill acts.
  std::copy(first + kColumns, cells_.end(), first);
  std::fill(cells_.end() - kColumns, cells_.end(), TextCell{' ', attr});
  changes_.Touch(row * kPieces, kRows * kPieces - 1);
}

void TextScreen::LineFeed(std::uint8_t attr) {
  if (cursorY_ == kRows - 1) {
    ScrollUp(attr);
  } else {
    ++cursorY_;
  }
}

void TextScreen::Put(std::uint8_t ch, std::uint8_t attr) {
  switch (ch) {
    case '\r':
      cursorX_ = 0;
      return;
    case '\n':
      LineFeed(attr);
      return;
    case 8:  // backspace moves left within the row
      if (cursorX_ > 0) --cursorX_;
      return;
    case 7:  // bell: no sound here
      return;
    default:
      PutGlyph(ch, attr);
      return;
  }
}

void TextScreen::PutGlyph(std::uint8_t ch, std::uint8_t attr) {
  At(cursorX_, cursorY_) = TextCell{ch, attr};  // marks the row changed
  // Wrapping at once keeps cursorX_ within 0..79 for the next At; a glyph at column 79 of row 24
  // therefore scrolls immediately.
  if (++cursorX_ == kColumns) {
    cursorX_ = 0;
    LineFeed(attr);
  }
}

void TextScreen::ScanOut(Frame& frame) const {
  frame.Resize(kColumns * kCellWidth, kRows * kCellHeight);
  frame.border = 0;
  ScanOutRows(frame, [](int) { return AllPieces(kColumns * kCellWidth); });
}

void TextScreen::ScanOutCells(Frame& frame, int row, int first, int count) const {
  for (int col = first; col < first + count; ++col) {
    const TextCell& cell = At(col, row);
    const Rgb fg = StandardColour(cell.attr & 15);
    // The mask drops the blink bit: attribute 9Eh gives foreground 14 on background 1, drawn
    // steady.
    const Rgb bg = StandardColour((cell.attr >> 4) & 7);
    for (int gy = 0; gy < kCellHeight; ++gy) {
      const std::uint8_t bits = kFont8x16[cell.ch][gy];
      Rgb* out = &frame.pixels[static_cast<std::size_t>(row * kCellHeight + gy) * frame.width +
                               col * kCellWidth];
      for (int gx = 0; gx < kCellWidth; ++gx) out[gx] = (bits & (0x80 >> gx)) ? fg : bg;
    }
  }
}

}  // namespace pc
