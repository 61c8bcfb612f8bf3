#include "pc/text_screen.h"

#include <algorithm>

namespace pc {

void TextScreen::Clear(std::uint8_t attr) {
  cells_.fill(TextCell{' ', attr});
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
  std::copy(first + kColumns, cells_.end(), first);
  std::fill(cells_.end() - kColumns, cells_.end(), TextCell{' ', attr});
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
  At(cursorX_, cursorY_) = TextCell{ch, attr};
  if (++cursorX_ == kColumns) {
    cursorX_ = 0;
    LineFeed(attr);
  }
}

}  // namespace pc
