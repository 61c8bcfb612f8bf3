// The 80 x 25 colour text screen: code page 437 characters with attribute bytes, and a cursor.
// Writing past the bottom line scrolls the screen up; line ends are CR LF.
#pragma once

#include <array>
#include <cstdint>

#include "pc/change_stamps.h"
#include "pc/frame.h"

namespace pc {

struct TextCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // low nibble foreground, bits 4-6 background, bit 7 blink
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  TextScreen() { Clear(0x07); }

  // Fills the screen with blanks of `attr` and homes the cursor, as a mode set does.
  void Clear(std::uint8_t attr);
  // Writes one character at the cursor in `attr` and advances the cursor. CR, LF, BS and BEL
  // act as controls, like the console's teletype output.
  void Put(std::uint8_t ch, std::uint8_t attr);
  // Writes the glyph of `ch` at the cursor, control codes included, and advances the cursor.
  void PutGlyph(std::uint8_t ch, std::uint8_t attr);
  // Deletes row `row` (0-based); the rows below move up, the bottom row is blank in `attr`.
  void DeleteRow(int row, std::uint8_t attr);
  // Scrolls the whole screen up by one row, the new bottom row blank in `attr`.
  void ScrollUp(std::uint8_t attr);

  // Cursor, 0-based column and row.
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }
  void SetCursor(int x, int y);

  const TextCell& At(int x, int y) const { return cells_[y * kColumns + x]; }
  TextCell& At(int x, int y) {
    changes_.Touch(y * kPieces + x / kCellsPerPiece);
    return cells_[y * kColumns + x];
  }

  // The characters of the 8 x 16 font in the 16 text colours, 640 x 400, without the cursor.
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  // A piece of a pixel row (kPieceWidth) is 4 cells wide.
  static constexpr int kCellsPerPiece = kPieceWidth / kCellWidth;
  static constexpr int kPieces = kColumns / kCellsPerPiece;
  void ScanOut(Frame& frame) const;
  // Only the pieces changed(r) of each row of cells r (16 pixel rows each); the frame must
  // have this screen's size.
  template <typename Changed>
  void ScanOutRows(Frame& frame, Changed changed) const {
    for (int row = 0; row < kRows; ++row) {
      ForEachPieceRun(changed(row) & AllPieces(kColumns * kCellWidth), [&](int first, int count) {
        ScanOutCells(frame, row, first * kCellsPerPiece, count * kCellsPerPiece);
      });
    }
  }
  // Which pieces of the row of cells `row` may have changed since a scan-out (see
  // ChangeStamps).
  std::uint32_t MarkChanges() const { return changes_.Mark(); }
  PieceMask PiecesChangedSince(int row, std::uint32_t since) const {
    if (changes_.AllChangedSince(since)) return AllPieces(kColumns * kCellWidth);
    PieceMask pieces = 0;
    for (int c = 0; c < kPieces; ++c) {
      pieces |= static_cast<PieceMask>(changes_.TouchedSince(row * kPieces + c, since)) << c;
    }
    return pieces;
  }

 private:
  void LineFeed(std::uint8_t attr);
  // The `count` cells of row `row` from column `first` on.
  void ScanOutCells(Frame& frame, int row, int first, int count) const;

  static_assert(kColumns % kCellsPerPiece == 0);
  std::array<TextCell, kColumns * kRows> cells_{};
  int cursorX_ = 0;
  int cursorY_ = 0;
  ChangeStamps<kRows * kPieces> changes_;  // per piece, row by row
};

}  // namespace pc
