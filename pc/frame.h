// One picture of the displayed screen at its native pixel grid, as the hosts show and save it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// 0x00RRGGBB.
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(unsigned r, unsigned g, unsigned b) {
  return (r << 16) | (g << 8) | b;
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

}  // namespace pc
