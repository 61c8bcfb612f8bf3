// Reference pictures for tests of the VGA drawing unit and the VGA demonstrations: whole screens
// of colour indices, the pixels a straight line must cover, and the standard colours.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "pc/frame.h"
#include "pc/vga_adapter.h"

namespace testing_support {

// 640 x 480 colour indices, row-major.
struct IndexScreen {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);

  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
  friend bool operator==(const IndexScreen&, const IndexScreen&) = default;
};

// Page 0 of the adapter's memory.
inline IndexScreen PageZero(const pc::VgaAdapter& vga) {
  IndexScreen s;
  for (int y = 0; y < IndexScreen::kHeight; ++y)
    for (int x = 0; x < IndexScreen::kWidth; ++x) s.At(x, y) = vga.GetPixel(x, y);
  return s;
}

// The page the adapter shows.
inline IndexScreen Displayed(const pc::VgaAdapter& vga) {
  IndexScreen s;
  for (int y = 0; y < IndexScreen::kHeight; ++y)
    for (int x = 0; x < IndexScreen::kWidth; ++x) s.At(x, y) = vga.DisplayedPixel(x, y);
  return s;
}

// The first pixel where two screens differ, as "x,y: a vs b", or "" when they are equal.
inline std::string FirstDifference(const IndexScreen& a, const IndexScreen& b) {
  for (int y = 0; y < IndexScreen::kHeight; ++y)
    for (int x = 0; x < IndexScreen::kWidth; ++x)
      if (a.At(x, y) != b.At(x, y))
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.At(x, y)) +
               " vs " + std::to_string(b.At(x, y));
  return "";
}

// The pixels of the straight line from (x1, y1) to (x2, y2) as the drawing unit must set them:
// max(dx, dy) + 1 pixels from the left end point (the first one when both x are equal); at
// step i of the major coordinate the minor one has moved floor(i * m / d + 1/2) towards the
// other end, m being the minor length and d the major one.
inline std::vector<std::pair<int, int>> LinePixels(int x1, int y1, int x2, int y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int sy = y2 >= y1 ? 1 : -1;
  const int d = dx > dy ? dx : dy;
  std::vector<std::pair<int, int>> pixels;
  for (int i = 0; i <= d; ++i) {
    if (d == 0) {
      pixels.emplace_back(x1, y1);
    } else if (dx > dy) {
      pixels.emplace_back(x1 + i, y1 + sy * ((2 * i * dy + d) / (2 * d)));
    } else {
      pixels.emplace_back(x1 + (2 * i * dx + d) / (2 * d), y1 + sy * i);
    }
  }
  return pixels;
}

// The standard 16 colours of the VGA's 16-colour modes as 6-bit DAC levels, and as snapshots
// show them.
inline pc::DacEntry StandardColour(int index) {
  return pc::kStandardColours[static_cast<std::size_t>(index & 15)];
}
// A 6-bit level on the 8-bit scale of snapshots (0 -> 0, 21 -> 85, 42 -> 170, 63 -> 255).
inline unsigned Level8(unsigned level6) {
  return (level6 * 255 + 31) / 63;
}

inline pc::Rgb StandardRgb(int index) {
  return pc::StandardColour(index);
}

// The first pixel where a snapshot differs from `expected` shown in the standard colours, as
// "x,y", or "" when they agree (the size included).
inline std::string FirstDifference(const pc::Frame& frame, const IndexScreen& expected) {
  if (frame.width != IndexScreen::kWidth || frame.height != IndexScreen::kHeight)
    return "size " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
  for (int y = 0; y < IndexScreen::kHeight; ++y)
    for (int x = 0; x < IndexScreen::kWidth; ++x)
      if (frame.At(x, y) != StandardRgb(expected.At(x, y)))
        return std::to_string(x) + "," + std::to_string(y);
  return "";
}

}  // namespace testing_support
