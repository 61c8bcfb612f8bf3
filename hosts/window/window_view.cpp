/*
 * Places a frame's picture in a window, scales its pixels there, and tracks which parts changed so
 * that only those need drawing again. PictureRect yields the rectangle that WindowRect and
 * DrawScaled take as `picture`, and these two share one rounding rule, so a partial redraw matches
 * a whole one. ChangedTiles needs Reset with the frame's size first; marks then add up until Clear
 * or Reset, and Spans or Bounds turn them into native-pixel rectangles. The cursor functions stand
 * apart and derive the blink from the time alone.
 */
#include "hosts/window/window_view.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hosts::window {

int FitZoom(int availWidth, int availHeight) {
  // The divisions round down: 1920 x 1080 gives min(3, 2) = 2. The border is not counted here,
  // since WindowSize lets it give way.
  return std::max(1, std::min(availWidth / kCanvasWidth, availHeight / kCanvasHeight));
}

Rect WindowSize(int zoom, std::optional<Rect> avail) {
  // Zoom 2 asks for 2 * (640 + 16) = 1312 by 2 * (480 + 16) = 992.
  Rect size{0, 0, zoom * (kCanvasWidth + 2 * kBorder), zoom * (kCanvasHeight + 2 * kBorder)};
  if (avail) {
    // The canvas at this zoom is the lower limit, even where it exceeds the space: zoom 1 with 600
    // available still gives 640.
    size.w = std::max(std::min(size.w, avail->w), zoom * kCanvasWidth);
    size.h = std::max(std::min(size.h, avail->h), zoom * kCanvasHeight);
  }
  return size;
}

Rect PictureRect(int shownWidth, int shownHeight, int windowWidth, int windowHeight) {
  Rect r;
  // The shown sizes divide, so both must be at least 1. A 640 x 400 picture in a 1312 x 992 window
  // gets zoom 2, 1280 x 800, at (16, 96).
  const int zoom = std::min(windowWidth / shownWidth, windowHeight / shownHeight);
  if (zoom >= 1) {
    r.w = shownWidth * zoom;
    r.h = shownHeight * zoom;
  } else if (static_cast<long long>(windowWidth) * shownHeight <=
             static_cast<long long>(windowHeight) * shownWidth) {
    // The width is the tighter side, found by cross-multiplying in 64 bits instead of comparing
    // rounded quotients. For 640 x 480 in 320 x 400, 153600 <= 256000, so the picture becomes 320
    // x 240.
    r.w = windowWidth;
    r.h = static_cast<int>(static_cast<long long>(windowWidth) * shownHeight / shownWidth);
  } else {
    r.h = windowHeight;
    r.w = static_cast<int>(static_cast<long long>(windowHeight) * shownWidth / shownHeight);
  }
  r.x = (windowWidth - r.w) / 2;
  r.y = (windowHeight - r.h) / 2;
  return r;
}

namespace {

// The first of the `to` window pixels that shows source pixel `i` of `from`: ceil(i * to / from).
int FirstShowing(int i, int from, int to) {
  // Adding from - 1 rounds the division up, for i of 0 or more. With 640 shrunk to 320, i = 3
  // gives 1599 / 640 = 2: window pixel 1 still shows source pixel 2, and pixel 2 shows 4.
  return static_cast<int>((static_cast<std::int64_t>(i) * to + from - 1) / from);
}

}  // namespace

Rect WindowRect(const Rect& r, int sourceWidth, int sourceHeight, const Rect& picture) {
  if (sourceWidth < 1 || sourceHeight < 1) return {};
  const int x0 = FirstShowing(r.x, sourceWidth, picture.w);
  // The end is the first window pixel of the source column after `r`, so neighbouring rectangles
  // meet without gap or overlap. When shrinking, a rectangle may vanish: column 3 alone, 640 to
  // 320, runs from 2 to 2.
  const int x1 = FirstShowing(r.x + r.w, sourceWidth, picture.w);
  const int y0 = FirstShowing(r.y, sourceHeight, picture.h);
  const int y1 = FirstShowing(r.y + r.h, sourceHeight, picture.h);
  return {picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
}

// Nothing is clipped here: `r` must lie within the source and `picture` within `out`.
void DrawScaled(const pc::Frame& source, const Rect& r, const Rect& picture, const Pixels& out) {
  const Rect d = WindowRect(r, source.width, source.height, picture);
  if (d.w <= 0 || d.h <= 0) return;
  const int zoom = picture.w / source.width;
  // Only the width decides this; the rows go through the general mapping either way.
  const bool whole = zoom >= 1 && picture.w == zoom * source.width;
  const std::uint32_t opaque = out.opaque;
  // Points into `out` at the last row scaled, valid for reuse only while the source row stays the
  // same. No source row is -1, so the first row is scaled in full.
  const std::uint32_t* previous = nullptr;
  int previousRow = -1;
  for (int y = d.y; y < d.y + d.h; ++y) {
    const int sy =
        static_cast<int>(static_cast<std::int64_t>(y - picture.y) * source.height / picture.h);
    std::uint32_t* dst = out.data + static_cast<std::ptrdiff_t>(y) * out.pitch + d.x;
    // The rows that show the same source row are copies of its first.
    if (sy == previousRow) {
      std::memcpy(dst, previous, sizeof(std::uint32_t) * static_cast<std::size_t>(d.w));
      continue;
    }
    const pc::Rgb* src = &source.pixels[static_cast<std::size_t>(sy) * source.width];
    if (whole) {
      // d.x - picture.x is r.x * zoom: source pixel r.x + i fills zoom window pixels.
      src += r.x;
      // Divides without remainder: 5 source pixels at zoom 3 make d.w 15, and n is 5 again.
      const int n = d.w / zoom;
      switch (zoom) {
        case 1:
          for (int i = 0; i < n; ++i) dst[i] = src[i] | opaque;
          break;
        case 2:
          for (int i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = src[i] | opaque;
          break;
        default:
          for (int i = 0; i < n; ++i) {
            std::fill(dst + static_cast<std::ptrdiff_t>(i) * zoom,
                      dst + static_cast<std::ptrdiff_t>(i + 1) * zoom, src[i] | opaque);
          }
          break;
      }
    } else {
      for (int i = 0; i < d.w; ++i) {
        // Counts from the picture's left edge, not from that of `d`, so a partial redraw picks the
        // same source pixels as a full one.
        const auto sx = static_cast<std::size_t>(static_cast<std::int64_t>(d.x + i - picture.x) *
                                                 source.width / picture.w);
        dst[i] = src[sx] | opaque;
      }
    }
    previous = dst;
    previousRow = sy;
  }
}

void Fill(const Pixels& out, const Rect& r, pc::Rgb colour) {
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, out.width);
  const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, out.height);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = out.data + static_cast<std::ptrdiff_t>(y) * out.pitch;
    std::fill(row + x0, row + x1, colour | out.opaque);
  }
}

void ChangedTiles::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  // Rounds up, so the last column or band may be only partly inside the picture: 350 rows make 44
  // bands, the last with 6 rows.
  columns_ = (width + kTileWidth - 1) / kTileWidth;
  rows_ = (height + kTileHeight - 1) / kTileHeight;
  changed_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  extents_.assign(changed_.size(), Extent{});
  count_ = 0;
}

void ChangedTiles::MarkAll() {
  std::fill(changed_.begin(), changed_.end(), 1);
  // Tiles at the right and bottom edges get full extents too; Spans cuts them to the picture.
  std::fill(extents_.begin(), extents_.end(), Extent{0, kTileWidth - 1, 0, kTileHeight - 1});
  count_ = Total();
}

void ChangedTiles::Clear() {
  std::fill(changed_.begin(), changed_.end(), 0);
  // The extents keep their old values, which is harmless because the first Mark of a tile
  // overwrites them.
  count_ = 0;
}

void ChangedTiles::Mark(int column, int row) {
  Mark(column, row, Extent{0, kTileWidth - 1, 0, kTileHeight - 1});
}

void ChangedTiles::Mark(int column, int row, Extent part) {
  const std::size_t at = static_cast<std::size_t>(row) * columns_ + column;
  Extent& extent = extents_[at];
  // The first mark replaces the stale extent and is the only one counted, so count_ stays the
  // number of changed tiles.
  if (changed_[at] == 0) {
    changed_[at] = 1;
    ++count_;
    extent = part;
    return;
  }
  // Later marks grow one box around all changes: pixel 3 in row 2 and pixel 6 in row 5 give
  // columns 3 to 6, rows 2 to 5, unchanged pixels included.
  extent.left = std::min(extent.left, part.left);
  extent.right = std::max(extent.right, part.right);
  extent.top = std::min(extent.top, part.top);
  extent.bottom = std::max(extent.bottom, part.bottom);
}

bool ChangedTiles::Compare(const pc::Rgb* a, const pc::Rgb* b, int y, int column) {
  // The last piece of a row may be narrower than a tile; comparing further would run into the next
  // row.
  const int n = std::min(kTileWidth, width_ - column * kTileWidth);
  if (std::memcmp(a, b, sizeof(pc::Rgb) * static_cast<std::size_t>(n)) == 0) return false;
  // The memcmp has proved a difference, and that is what stops both scans below without a bounds
  // check.
  int first = 0;
  while (a[first] == b[first]) ++first;
  int last = n - 1;
  while (a[last] == b[last]) --last;
  // Pixel row 21 is row 5 of band 2.
  const auto row = static_cast<std::uint8_t>(y % kTileHeight);
  Mark(column, y / kTileHeight,
       Extent{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last), row, row});
  return true;
}

bool ChangedTiles::MarkDifferences(const pc::Frame& previous, const pc::Frame& next) {
  const std::size_t rowBytes = sizeof(pc::Rgb) * static_cast<std::size_t>(width_);
  bool differ = false;
  for (int y = 0; y < height_; ++y) {
    const pc::Rgb* a = &previous.pixels[static_cast<std::size_t>(y) * width_];
    const pc::Rgb* b = &next.pixels[static_cast<std::size_t>(y) * width_];
    // One comparison passes over an unchanged row without looking at its tiles.
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    differ = true;
    for (int column = 0; column < columns_; ++column) {
      const int x = column * kTileWidth;
      Compare(a + x, b + x, y, column);
    }
  }
  return differ;
}

template <typename Visit>
void ChangedTiles::ForEachPiece(const std::vector<pc::PieceMask>& pieces, Visit visit) const {
  for (int y = 0; y < height_; ++y) {
    // Bits beyond the picture's columns are masked off, then mask & (mask - 1) drops the lowest
    // set bit each time: 10100 in binary visits column 2, then 4. `pieces` needs height_ entries.
    for (pc::PieceMask mask = pieces[static_cast<std::size_t>(y)] & pc::AllPieces(width_);
         mask != 0; mask &= mask - 1) {
      visit(y, std::countr_zero(mask));
    }
  }
}

bool ChangedTiles::MarkDifferences(const pc::Frame& previous, const pc::Frame& next,
                                   const std::vector<pc::PieceMask>& pieces) {
  bool differ = false;
  ForEachPiece(pieces, [&](int y, int column) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + column * kTileWidth;
    // Compare also does the marking, so it must run for each piece, even once a difference is
    // known.
    if (Compare(&previous.pixels[at], &next.pixels[at], y, column)) differ = true;
  });
  return differ;
}

void ChangedTiles::KeepPieces(const pc::Frame& frame, const std::vector<pc::PieceMask>& pieces,
                              std::vector<pc::Rgb>& kept) const {
  kept.clear();
  ForEachPiece(pieces, [&](int y, int column) {
    const int x = column * kTileWidth;
    const int n = std::min(kTileWidth, width_ - x);
    const pc::Rgb* piece = &frame.pixels[static_cast<std::size_t>(y) * width_ + x];
    kept.insert(kept.end(), piece, piece + n);
    // Padding keeps each piece at a fixed kTileWidth, the step by which MarkDifferences reads them
    // back. Compare stops before the padding.
    kept.resize(kept.size() + static_cast<std::size_t>(kTileWidth - n), 0);
  });
}

// Kept pixels carry no position and are matched by visiting order alone, so `pieces` and the
// picture size must be the same as in the KeepPieces call.
bool ChangedTiles::MarkDifferences(const std::vector<pc::Rgb>& kept, const pc::Frame& next,
                                   const std::vector<pc::PieceMask>& pieces) {
  bool differ = false;
  const pc::Rgb* before = kept.data();
  ForEachPiece(pieces, [&](int y, int column) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + column * kTileWidth;
    if (Compare(before, &next.pixels[at], y, column)) differ = true;
    // Advances for unchanged pieces as well, or the later ones would be compared with the wrong
    // pixels.
    before += kTileWidth;
  });
  return differ;
}

// Works in whole tiles and ignores the extents, so the result can be larger than the area Spans
// covers.
Rect ChangedTiles::Bounds() const {
  if (count_ == 0) return {};
  int left = columns_, right = -1, top = rows_, bottom = -1;
  for (int row = 0; row < rows_; ++row) {
    const std::uint8_t* band = &changed_[static_cast<std::size_t>(row) * columns_];
    for (int column = 0; column < columns_; ++column) {
      if (!band[column]) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      // Rows are visited in ascending order, so the latest one is the largest.
      bottom = row;
    }
  }
  const int x = left * kTileWidth;
  const int y = top * kTileHeight;
  return {x, y, std::min((right + 1) * kTileWidth, width_) - x,
          std::min((bottom + 1) * kTileHeight, height_) - y};
}

Rect Union(const Rect& a, const Rect& b) {
  // Without these two checks an empty rectangle at (0, 0) would stretch the result to the corner.
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int x = std::min(a.x, b.x);
  const int y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// Builds one rectangle per run of changed tiles in a band, and lengthens one from the band before
// when columns and edges match. A one-pixel vertical line over rows 0 to 19 starts with height 8,
// grows to 16, then to 20.
void ChangedTiles::Spans(std::vector<Rect>& out) const {
  out.clear();
  // The rectangles that reach the bottom of the band before, which this band's may continue.
  std::vector<std::size_t> open;
  // Both lists hold indices into `out`, which stay valid when push_back moves its elements.
  std::vector<std::size_t> reaching;
  for (int row = 0; row < rows_; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * columns_;
    const int bandBottom = std::min((row + 1) * kTileHeight, height_);
    reaching.clear();
    for (int column = 0; column < columns_;) {
      if (!changed_[at + column]) {
        ++column;
        continue;
      }
      const int first = column;
      int top = kTileHeight;
      int bottom = -1;
      for (; column < columns_ && changed_[at + column]; ++column) {
        top = std::min<int>(top, extents_[at + column].top);
        bottom = std::max<int>(bottom, extents_[at + column].bottom);
      }
      const int left = first * kTileWidth + extents_[at + first].left;
      // `column` is now one past the run, hence the - 1; the + 1 turns the inclusive extent into
      // an exclusive edge.
      const int right =
          std::min((column - 1) * kTileWidth + extents_[at + column - 1].right + 1, width_);
      const int y = row * kTileHeight + top;
      const Rect span{left, y, right - left, std::min(row * kTileHeight + bottom + 1, height_) - y};
      // out.size() stands for "nothing to continue" until a match is found.
      std::size_t index = out.size();
      for (const std::size_t i : open) {
        const Rect& above = out[i];
        if (above.x == span.x && above.w == span.w && above.y + above.h == span.y) index = i;
      }
      if (index == out.size()) {
        out.push_back(span);
      } else {
        out[index].h += span.h;
      }
      // A rectangle that ends above the band's last row leaves a gap, so the next band cannot
      // continue it.
      if (out[index].y + out[index].h == bandBottom) reaching.push_back(index);
    }
    open.swap(reaching);
  }
}

bool CursorOn(pc::Nanos now) {
  // Even phases, counted from time 0, show the cursor.
  return (now / kCursorPhaseNanos) % 2 == 0;
}

pc::Nanos NextCursorToggle(pc::Nanos now) {
  // The result lies after `now` even on a boundary: exactly one phase gives two phases.
  return (now / kCursorPhaseNanos + 1) * kCursorPhaseNanos;
}

std::optional<Cursor> CursorAt(const pc::Machine& machine, pc::Nanos now) {
  if (machine.Mode() != pc::VideoMode::kText || !CursorOn(now)) return std::nullopt;
  const pc::TextScreen& text = machine.Text();
  const int column = text.CursorX();
  const int row = text.CursorY();
  // The low four bits of the attribute are the foreground: 0x1E gives colour 14.
  return Cursor{column, row, pc::TextColour(text.At(column, row).attr & 15)};
}

void DrawCursor(const Cursor& cursor, pc::Rgb* cell, int pitch) {
  // Starts at row 16 - 2 = 14. The pixels are written without the opaque bits, which DrawScaled
  // adds when it copies a frame.
  for (int y = kCellHeight - kCursorRows; y < kCellHeight; ++y) {
    pc::Rgb* out = cell + static_cast<std::size_t>(y) * pitch;
    std::fill(out, out + kCellWidth, cursor.colour);
  }
}

}  // namespace hosts::window
