// The CGA 640 x 200 two-colour graphics screen: one bit per pixel, 80 bytes per row, bit 7 the
// leftmost pixel of its byte; colour 0 is black and 1 white.
#pragma once

#include <array>
#include <cstdint>

#include "pc/change_stamps.h"
#include "pc/frame.h"

namespace pc {

class CgaScreen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;
  static constexpr int kBytesPerRow = kWidth / 8;
  static constexpr int kPieces = kWidth / kPieceWidth;  // per row, see PieceMask

  void Clear() {
    bits_.fill(0);
    changes_.TouchAll();
  }
  // Precondition: 0 <= x < kWidth, 0 <= y < kHeight.
  void Set(int x, int y, int colour) {
    std::uint8_t& b = bits_[y * kBytesPerRow + x / 8];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    b = (colour & 1) ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
    changes_.Touch(y * kPieces + x / kPieceWidth);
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
    changes_.Touch(y * kPieces + x1 / kPieceWidth, y * kPieces + x2 / kPieceWidth);
  }
  int Get(int x, int y) const { return (bits_[y * kBytesPerRow + x / 8] >> (7 - x % 8)) & 1; }
  const std::uint8_t* Row(int y) const { return &bits_[y * kBytesPerRow]; }

  // The screen in white on black, 640 x 200.
  void ScanOut(Frame& frame) const {
    frame.Resize(kWidth, kHeight);
    frame.border = 0;
    ScanOutRows(frame, [](int) { return AllPieces(kWidth); });
  }
  // Only the pieces changed(y) of each row y; the frame must have this screen's size.
  template <typename Changed>
  void ScanOutRows(Frame& frame, Changed changed) const {
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = Row(y);
      Rgb* out = &frame.pixels[static_cast<std::size_t>(y) * kWidth];
      ForEachPieceRun(changed(y) & AllPieces(kWidth), [&](int first, int count) {
        for (int x = first * kPieceWidth; x < (first + count) * kPieceWidth; ++x) {
          out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0);
        }
      });
    }
  }
  // Which pieces of row y may have changed since a scan-out (see ChangeStamps).
  std::uint32_t MarkChanges() const { return changes_.Mark(); }
  PieceMask PiecesChangedSince(int y, std::uint32_t since) const {
    if (changes_.AllChangedSince(since)) return AllPieces(kWidth);
    PieceMask pieces = 0;
    for (int c = 0; c < kPieces; ++c) {
      pieces |= static_cast<PieceMask>(changes_.TouchedSince(y * kPieces + c, since)) << c;
    }
    return pieces;
  }

 private:
  static_assert(kWidth % kPieceWidth == 0);
  std::array<std::uint8_t, kBytesPerRow * kHeight> bits_{};
  ChangeStamps<kHeight * kPieces> changes_;  // per piece, row by row
};

}  // namespace pc
