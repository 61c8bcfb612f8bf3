// The CGA 640 x 200 two-colour graphics screen: one bit per pixel, 80 bytes per row, bit 7 the
// leftmost pixel of its byte; colour 0 is black and 1 white.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class CgaScreen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;
  static constexpr int kBytesPerRow = kWidth / 8;

  void Clear() { bits_.fill(0); }
  // Precondition: 0 <= x < kWidth, 0 <= y < kHeight.
  void Set(int x, int y, int colour) {
    std::uint8_t& b = bits_[y * kBytesPerRow + x / 8];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    b = (colour & 1) ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
  }
  // Sets the pixels x1..x2 of row y to `colour`, a byte at a time where it can.
  // Precondition: 0 <= x1 <= x2 < kWidth, 0 <= y < kHeight.
  void FillSpan(int y, int x1, int x2, int colour) {
    std::uint8_t* row = &bits_[y * kBytesPerRow];
    const std::uint8_t fill = (colour & 1) ? 0xFF : 0x00;
    int x = x1;
    for (; x <= x2 && x % 8 != 0; ++x) Set(x, y, colour);
    for (; x + 7 <= x2; x += 8) row[x / 8] = fill;
    for (; x <= x2; ++x) Set(x, y, colour);
  }
  int Get(int x, int y) const { return (bits_[y * kBytesPerRow + x / 8] >> (7 - x % 8)) & 1; }
  const std::uint8_t* Row(int y) const { return &bits_[y * kBytesPerRow]; }

 private:
  std::array<std::uint8_t, kBytesPerRow * kHeight> bits_{};
};

}  // namespace pc
