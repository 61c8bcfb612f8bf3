// What the window shows of a frame, apart from SDL: how large the picture appears, where it sits
// in the window, and the text cursor that only the window draws.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/frame.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace hosts::window {

using Rect = pc::Rect;
using pc::RowRepeat;

// A 640 x 480 picture (the tallest screen), around which the border shows where there is room.
inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kBorder = 8;  // native pixels on each side, as a monitor's overscan

// The largest integer zoom at which the canvas fits into `availWidth` x `availHeight`; at least 1.
int FitZoom(int availWidth, int availHeight);

// The window's size for `zoom`: the canvas with its border, cut down to `availWidth` x
// `availHeight` when given (so that the border, not the zoom, gives way on a small desktop).
Rect WindowSize(int zoom, std::optional<Rect> avail);

// Where a picture of `shownWidth` x `shownHeight` (rows already repeated) goes in a window of
// `windowWidth` x `windowHeight`: the largest integer zoom that fits, centred; a window too
// small for zoom 1 shrinks the picture to fit, keeping its shape.
Rect PictureRect(int shownWidth, int shownHeight, int windowWidth, int windowHeight);

// The window's own pixels as the window draws them: 32-bit words, rows `pitch` words apart, a
// pixel's colour as 0x00RRGGBB with `opaque` (the format's alpha bits, if any) set.
struct Pixels {
  std::uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::uint32_t opaque = 0;
};

// A picture of `sourceWidth` x `sourceHeight` drawn into the window rectangle `picture` shows in
// window pixel (x, y) the source pixel ((x - picture.x) * sourceWidth / picture.w,
// (y - picture.y) * sourceHeight / picture.h), rounded down: each source pixel as a block of
// whole window pixels at a whole zoom, nearest neighbour when shrunk. The window pixels that
// show source pixels of `r`, so that drawing only them leaves the window as a whole redraw
// would.
Rect WindowRect(const Rect& r, int sourceWidth, int sourceHeight, const Rect& picture);

// The smallest rectangle holding both; an empty one (no width or height) adds nothing.
Rect Union(const Rect& a, const Rect& b);

// Draws the source pixels of `r` as they show in `picture` (see WindowRect) into `out`.
void DrawScaled(const pc::Frame& source, const Rect& r, const Rect& picture, const Pixels& out);

// Fills the window rectangle `r` of `out` with `colour`.
void Fill(const Pixels& out, const Rect& r, pc::Rgb colour);

// The parts of a picture that changed since it was last shown, in tiles of native pixels: the
// window copies only those, as a program usually changes a few spots of its screen per frame.
class ChangedTiles {
 public:
  // A tile is one piece (pc::kPieceWidth) of 8 neighbouring rows, so that the pieces a
  // screen reports changed name tile columns.
  static constexpr int kTileWidth = pc::kPieceWidth;
  static constexpr int kTileHeight = 8;

  // A picture of `width` x `height` with nothing changed.
  void Reset(int width, int height);
  void MarkAll();
  void Clear();
  // Marks the tiles in which `next` differs from `previous`; both have the size of Reset.
  // True when they differ at all.
  bool MarkDifferences(const pc::Frame& previous, const pc::Frame& next);
  // The same over the pieces pieces[y] of each pixel row y only (those the screen reports
  // changed): bit c of pieces[y] compares tile column c of the row. One entry per row; a
  // picture of up to pc::kMaxPieces tile columns.
  bool MarkDifferences(const pc::Frame& previous, const pc::Frame& next,
                       const std::vector<pc::PieceMask>& pieces);
  // The same with the pixels before kept by KeepPieces (so that `next` may be the picture
  // itself, brought up to date in place).
  bool MarkDifferences(const std::vector<pc::Rgb>& kept, const pc::Frame& next,
                       const std::vector<pc::PieceMask>& pieces);
  // What the pieces pieces[y] of `frame` show, row by row and piece by piece, kTileWidth pixels
  // each (the last piece of a row padded), into `kept`.
  void KeepPieces(const pc::Frame& frame, const std::vector<pc::PieceMask>& pieces,
                  std::vector<pc::Rgb>& kept) const;

  int Count() const { return count_; }
  int Total() const { return static_cast<int>(changed_.size()); }
  // What changed as rectangles in native pixels: each run of neighbouring changed tiles in one
  // band of tile rows, from the first changed pixel column of its first tile to the last of its
  // last and over the rows of the band in which any of them changed (a tile marked whole
  // counts whole), cut to the picture; a rectangle of the same columns in the next band that
  // continues it without a gap joins it. Top to bottom, left to right. The lines of the VGA
  // figures so come out one or two pixels wide, not a tile.
  void Spans(std::vector<Rect>& out) const;
  // The smallest rectangle around every changed tile, cut to the picture; empty when none.
  Rect Bounds() const;

 private:
  // Where in a changed tile its pixels changed, in pixels from its top-left corner (inclusive).
  struct Extent {
    std::uint8_t left = 0, right = 0, top = 0, bottom = 0;
  };
  // Marks the whole tile, or only the part given.
  void Mark(int column, int row);
  void Mark(int column, int row, Extent part);
  // Compares piece `column` of pixel row y, at `a` before and at `b` now; marks where they
  // differ.
  bool Compare(const pc::Rgb* a, const pc::Rgb* b, int y, int column);
  // Calls visit(y, column) for each piece of pieces[y] within the picture, row by row, left to
  // right.
  template <typename Visit>
  void ForEachPiece(const std::vector<pc::PieceMask>& pieces, Visit visit) const;

  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int count_ = 0;
  std::vector<std::uint8_t> changed_;  // row-major, columns_ x rows_
  std::vector<Extent> extents_;        // the same, for the tiles marked
};

// The text cursor blinks as the VGA's does: 16 frames on, 16 frames off.
inline constexpr pc::Nanos kCursorPhaseNanos = 16 * pc::VgaAdapter::kFrameNanos;
bool CursorOn(pc::Nanos now);
pc::Nanos NextCursorToggle(pc::Nanos now);

// The cursor as drawn: an underline in the last two pixel rows of its 8 x 16 cell, in the
// cell's foreground colour.
struct Cursor {
  int column = 0;
  int row = 0;
  pc::Rgb colour = 0;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kCursorRows = 2;

// The cursor to draw at `now`: only on the text screen, and only in its visible phase.
std::optional<Cursor> CursorAt(const pc::Machine& machine, pc::Nanos now);

// Draws the cursor's underline (its colour in the cell's last kCursorRows rows) into the 8 x 16
// cell whose top-left pixel is `cell`, its rows `pitch` pixels apart.
void DrawCursor(const Cursor& cursor, pc::Rgb* cell, int pitch);

}  // namespace hosts::window
