/*
 * Works out the geometry of the window, of the picture inside it and of the blinking text cursor.
 * Sizes and positions follow from the arguments and constants alone. CursorAt finds the cursor
 * from the machine's text screen and the time, and DrawCursor paints it into the pixels.
 */
#include "hosts/window_view.h"

#include <algorithm>

namespace hosts::window {

int RowRepeat(int nativeHeight) {
  return nativeHeight <= 200 ? 2 : 1;
}

int FitZoom(int availWidth, int availHeight) {
  return std::max(1, std::min(availWidth / kCanvasWidth, availHeight / kCanvasHeight));
}

Rect WindowSize(int zoom, std::optional<Rect> avail) {
  Rect size{0, 0, zoom * (kCanvasWidth + 2 * kBorder), zoom * (kCanvasHeight + 2 * kBorder)};
  // The border gives way when the available area is small, the canvas does not.
  if (avail) {
    size.w = std::max(std::min(size.w, avail->w), zoom * kCanvasWidth);
    size.h = std::max(std::min(size.h, avail->h), zoom * kCanvasHeight);
  }
  return size;
}

Rect PictureRect(int shownWidth, int shownHeight, int windowWidth, int windowHeight) {
  Rect r;
  const int zoom = std::min(windowWidth / shownWidth, windowHeight / shownHeight);
  if (zoom >= 1) {
    r.w = shownWidth * zoom;
    r.h = shownHeight * zoom;
  } else if (static_cast<long long>(windowWidth) * shownHeight <=
             static_cast<long long>(windowHeight) * shownWidth) {
    // Width is the tighter side: 640 x 400 in a window of 320 x 300 compares 128000 <= 192000 and
    // gives 320 x 200, placed 50 down.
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

bool CursorOn(pc::Nanos now) {
  return (now / kCursorPhaseNanos) % 2 == 0;
}

pc::Nanos NextCursorToggle(pc::Nanos now) {
  // Exactly on a toggle this gives the following one, so the result lies after now.
  return (now / kCursorPhaseNanos + 1) * kCursorPhaseNanos;
}

std::optional<Cursor> CursorAt(const pc::Machine& machine, pc::Nanos now) {
  if (machine.Mode() != pc::VideoMode::kText || !CursorOn(now)) return std::nullopt;
  const pc::TextScreen& text = machine.Text();
  const int column = text.CursorX();
  const int row = text.CursorY();
  return Cursor{column, row, pc::TextColour(text.At(column, row).attr & 15)};
}

void DrawCursor(const Cursor& cursor, pc::Rgb* pixels, int pitch) {
  for (int y = kCellHeight - kCursorRows; y < kCellHeight; ++y) {
    // pitch counts pixels, not bytes, as it offsets an Rgb pointer.
    pc::Rgb* out = pixels + static_cast<std::size_t>(cursor.row * kCellHeight + y) * pitch +
                   cursor.column * kCellWidth;
    std::fill(out, out + kCellWidth, cursor.colour);
  }
}

}  // namespace hosts::window
