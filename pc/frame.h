// One picture of the displayed screen at its native pixel grid, as the hosts show and save it.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace pc {

// 0x00RRGGBB.
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(unsigned r, unsigned g, unsigned b) {
  return (r << 16) | (g << 8) | b;
}

// A rectangle of pixels: its top-left corner and its size.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How often each native row is shown: the 200-line screen has its rows doubled so that it fills
// the same 4:3 monitor as the other screens (in the window, on the page and in captures).
constexpr int RowRepeat(int nativeHeight) {
  return nativeHeight <= 200 ? 2 : 1;
}

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row-major, width * height
  Rgb border = 0;           // colour around the picture (the VGA overscan colour)

  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Sets the size; the pixels are undefined until drawn, except that a new size starts black.
  // Every scan-out writes all pixels, so a frame of the same size is reused as it is.
  void Resize(int w, int h) {
    if (w == width && h == height && pixels.size() == static_cast<std::size_t>(w) * h) return;
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
  }
};

// A pixel row in pieces of kPieceWidth pixels, as the screens report what changed: bit c of a
// PieceMask stands for pixels [32c, 32c + 32) of the row, the last piece cut to the row's
// width. One mask covers rows of up to kPieceWidth * kMaxPieces = 1,024 pixels; every screen is
// 640 wide, 20 pieces.
inline constexpr int kPieceWidth = 32;
inline constexpr int kMaxPieces = 32;
using PieceMask = std::uint32_t;

// Every piece of a row `width` pixels wide (at most 1,024).
constexpr PieceMask AllPieces(int width) {
  const int pieces = (width + kPieceWidth - 1) / kPieceWidth;
  return pieces >= kMaxPieces ? ~PieceMask{0} : (PieceMask{1} << pieces) - 1;
}

// Calls run(first, count) for every run of neighbouring pieces in `mask`, left to right, so
// that a caller copies or converts a run in one go.
template <typename Run>
void ForEachPieceRun(PieceMask mask, Run run) {
  while (mask != 0) {
    const int first = std::countr_zero(mask);
    const int count = std::countr_one(mask >> first);
    run(first, count);
    mask &= ~static_cast<PieceMask>(((std::uint64_t{1} << count) - 1) << first);
  }
}

}  // namespace pc
