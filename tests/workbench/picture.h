// A two-colour picture of the 640 x 200 graphics screen for tests: read from the emulated CGA
// screen or a PNG snapshot, or built from the lines and texts a test expects.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cga_screen.h"
#include "pc/font.h"
#include "pc/frame.h"

namespace testing_support {

class Picture {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  static Picture FromCga(const pc::CgaScreen& cga) {
    Picture p;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (cga.Get(x, y)) p.Set(x, y);
    return p;
  }
  // Any pixel that is not black counts as lit.
  static Picture FromFrame(const pc::Frame& frame) {
    Picture p;
    for (int y = 0; y < std::min(frame.height, kHeight); ++y)
      for (int x = 0; x < std::min(frame.width, kWidth); ++x)
        if (frame.At(x, y) != 0) p.Set(x, y);
    return p;
  }

  bool Lit(int x, int y) const { return lit_[Index(x, y)]; }
  void Set(int x, int y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) lit_[Index(x, y)] = true;
  }
  void Clear(int x, int y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) lit_[Index(x, y)] = false;
  }
  void HLine(int x0, int x1, int y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(x, y);
  }
  void VLine(int x, int y0, int y1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) Set(x, y);
  }
  // `text` in the 8 x 8 font with the bottom row of its character cells at `bottom`. Only the
  // characters' pixels are set: text is drawn over what is there.
  void Text(int x, int bottom, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto ch = static_cast<unsigned char>(text[i]);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const int px = x + 8 * static_cast<int>(i) + c;
          const int py = bottom - 7 + r;
          if (pc::kFont8x8[ch][r] & (0x80 >> c)) Set(px, py);
        }
      }
    }
  }

  // Every pixel lit in either picture.
  void Merge(const Picture& other) {
    for (std::size_t i = 0; i < lit_.size(); ++i)
      if (other.lit_[i]) lit_[i] = true;
  }
  // All pixels of the rectangle (borders included) dark.
  void ClearRect(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Clear(x, y);
  }

  // "" when both pictures agree in the rectangle (borders included), else the first pixel
  // that differs.
  std::string Difference(const Picture& expected, int x0 = 0, int y0 = 0, int x1 = kWidth - 1,
                         int y1 = kHeight - 1) const {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (Lit(x, y) != expected.Lit(x, y)) {
          return "pixel " + std::to_string(x) + "," + std::to_string(y) +
                 (Lit(x, y) ? " is lit" : " is dark");
        }
      }
    }
    return "";
  }

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * kWidth + x; }
  std::vector<bool> lit_ = std::vector<bool>(static_cast<std::size_t>(kWidth) * kHeight, false);
};

// The rows the response plotter gives outputs `y` at amplitude factor `ampFactor`:
// 120 - Round(60 y ampFactor), not yet pinned to the plot area.
inline std::vector<std::int64_t> OutputRows(const std::vector<double>& y, double ampFactor = 1) {
  std::vector<std::int64_t> rows;
  for (double v : y) rows.push_back(120 - std::llround((60.0 * v) * ampFactor));
  return rows;
}

// The staircase the response plotter draws, straight from its rules: sample k starts at
// x = 39 + k pixelStep (rounded); a row beyond the plot area is pinned to row 0 or 180 and has
// no tread; a tread runs on its row to the next sample's column; the riser from the previous
// row (120 before the first sample) is drawn unless both rows are 0; everything is clipped to
// the plot area, rows 0 to 180.
inline Picture Staircase(const std::vector<std::int64_t>& rows, double pixelStep) {
  constexpr std::int64_t kBottomRow = 180;
  Picture p;
  const auto set = [&p](std::int64_t x, std::int64_t y) {
    if (x >= 0 && x < Picture::kWidth && y >= 0 && y <= kBottomRow) {
      p.Set(static_cast<int>(x), static_cast<int>(y));
    }
  };
  double x = 39.0;
  std::int64_t previous = 120;
  for (std::int64_t row : rows) {
    const bool tread = row >= 0 && row <= kBottomRow;
    row = std::clamp<std::int64_t>(row, 0, kBottomRow);
    const std::int64_t column = std::llround(x);
    if (tread) {
      const std::int64_t end = std::llround(x + pixelStep);
      for (std::int64_t c = column; c <= end; ++c) set(c, row);
    }
    if (row != 0 || previous != 0) {
      for (std::int64_t r = std::min(row, previous); r <= std::max(row, previous); ++r) {
        set(column, r);
      }
    }
    previous = row;
    x += pixelStep;
  }
  return p;
}

// The plot frame of the simulators with their fixed geometry, from its coordinates: time axis
// on row 120 with ticks at the tenths, fifths and end, amplitude axis at x = 39 with ticks at
// rows 30, 60, 90 and 150, the axis title and the two labels right-aligned at x 639 and 34.
inline Picture FramePicture(const std::string& timeLabel, const std::string& ampLabel) {
  Picture p;
  p.HLine(0, 639, 120);
  for (int x : {99, 219, 339, 459, 579}) p.VLine(x, 118, 122);
  for (int x : {159, 279, 399, 519}) p.VLine(x, 117, 123);
  p.VLine(639, 116, 124);
  p.Text(639 - 8 * static_cast<int>(timeLabel.size()), 135, timeLabel);
  p.VLine(39, 0, 180);
  p.HLine(37, 41, 30);
  p.HLine(36, 42, 60);
  p.HLine(37, 41, 90);
  p.HLine(37, 41, 150);
  p.Text(23, 8, "y");
  p.Text(34 - 8 * static_cast<int>(ampLabel.size()), 64, ampLabel);
  return p;
}

// The command loop's status line on rows 191..199: both texts from x 8 on, ending in
// "Eingabe:" while it waits, or in "- BUSY -" in the same place after an accepted key.
inline void AddStatusLine(Picture& p, bool busy) {
  p.ClearRect(0, 191, Picture::kWidth - 1, Picture::kHeight - 1);
  p.Text(8, 199, "Cursor  <-:t+  ->:t-  ^:y+  v:y- ");
  p.Text(8 + 8 * 33, 199, "   F1..F10:Parameter    e,E:ENDE    ");
  p.Text(560, 199, busy ? "- BUSY -" : "Eingabe:");
}

}  // namespace testing_support
