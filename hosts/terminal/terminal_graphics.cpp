/*
 * Turns a rendered frame into coloured braille cells that fit a terminal, and picks out the text
 * that can be shown as real characters instead. A frame is first reduced to a grid of small class
 * numbers, in which 0 is the background and n stands for colour n - 1. Characters still intact in
 * the frame are found there and their pixels set to 0 in the grid, which has to happen before
 * scaling so that the braille leaves them out. The layout then decides how many dots the grid is
 * scaled to, and each cell gets its lit dots and one colour.
 */
#include "hosts/terminal/terminal_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "pc/font.h"
#include "pc/machine.h"

namespace hosts {

namespace {

// The squared distance is enough for comparing and needs no root; its largest value, 3 * 255 * 255
// = 195075, fits a long on every platform.
long Distance(pc::Rgb a, pc::Rgb b) {
  const long dr = static_cast<long>((a >> 16) & 255) - static_cast<long>((b >> 16) & 255);
  const long dg = static_cast<long>((a >> 8) & 255) - static_cast<long>((b >> 8) & 255);
  const long db = static_cast<long>(a & 255) - static_cast<long>(b & 255);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// Tries the full width first and falls back to the full height if the picture would be too tall.
// For 80 x 25 cells, a cell aspect of 2 and a 4:3 picture, 160 dots across would need 120 down,
// but only 100 exist; so the height is 100 and the width 133, which takes 67 x 25 cells starting
// at column 6, row 0.
GraphicsLayout FitGraphics(int terminalColumns, int terminalRows, double cellAspect,
                           double pictureAspect) {
  GraphicsLayout layout;
  if (terminalColumns < 1 || terminalRows < 1) return layout;
  const int maxDotWidth = 2 * terminalColumns;
  const int maxDotHeight = 4 * terminalRows;
  // A dot is half a cell wide and a quarter cell high: its height is cellAspect / 2 widths.
  const double dotAspect = cellAspect / 2.0;
  int dotWidth = maxDotWidth;
  int dotHeight = static_cast<int>(std::lround(dotWidth / (pictureAspect * dotAspect)));
  if (dotHeight > maxDotHeight) {
    dotHeight = maxDotHeight;
    dotWidth = static_cast<int>(std::lround(dotHeight * pictureAspect * dotAspect));
  }
  // Rounding can give 0 for an extreme shape; at least one dot each way keeps DotSpan from
  // dividing by zero.
  layout.dotWidth = std::clamp(dotWidth, 1, maxDotWidth);
  layout.dotHeight = std::clamp(dotHeight, 1, maxDotHeight);
  // Rounded up, so a last cell that is only partly covered by dots still belongs to the picture.
  layout.columns = (layout.dotWidth + 1) / 2;
  layout.rows = (layout.dotHeight + 3) / 4;
  layout.left = (terminalColumns - layout.columns) / 2;
  layout.top = (terminalRows - layout.rows) / 2;
  return layout;
}

// The half-open range of pixels that one dot covers. A dot's end is computed as the next one's
// begin, so when shrinking the spans leave no gap and no overlap: with 640 pixels on 133 dots, dot
// 0 covers 0 to 3, dot 1 covers 4 to 8, and the last ends at 640.
Span DotSpan(int dot, int dots, int pixels) {
  const auto begin = static_cast<int>(static_cast<std::int64_t>(dot) * pixels / dots);
  auto end = static_cast<int>(static_cast<std::int64_t>(dot + 1) * pixels / dots);
  // Enlarged, several dots share a pixel; each still shows the one its start falls on.
  if (end == begin) end = begin + 1;
  return {begin, end};
}

// On equal distances the lower colour number wins, as only a strictly smaller distance replaces
// the best; the negative start lets colour 0 in.
int NearestTextColour(pc::Rgb rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb c = pc::TextColour(i);
    const long dr = static_cast<long>((rgb >> 16) & 255) - static_cast<long>((c >> 16) & 255);
    const long dg = static_cast<long>((rgb >> 8) & 255) - static_cast<long>((c >> 8) & 255);
    const long db = static_cast<long>(rgb & 255) - static_cast<long>(c & 255);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Gives each distinct colour its own class in order of first appearance, and lists them in
// grid.colours, where class value v is found at v - 1.
void GridFromFrameExact(const pc::Frame& frame, pc::Rgb background, PixelGrid& grid) {
  grid.width = frame.width;
  grid.height = frame.height;
  grid.pixels.resize(frame.pixels.size());
  grid.colours.clear();
  // Value 0 belongs to the background, so this pair is already right when the first pixel has that
  // colour and the branch below is skipped.
  pc::Rgb last = background;
  std::uint8_t lastValue = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const pc::Rgb rgb = frame.pixels[i];
    if (rgb != last) {
      last = rgb;
      if (rgb == background) {
        lastValue = 0;
      } else {
        std::size_t k = 0;
        while (k < grid.colours.size() && grid.colours[k] != rgb) ++k;
        if (k == grid.colours.size()) {
          // The values have to fit in a byte: 255 colours use 1 to 255 beside the background's 0.
          // A further colour shares the class of the nearest one already listed.
          if (grid.colours.size() < 255) {
            grid.colours.push_back(rgb);
          } else {
            k = 0;
            for (std::size_t j = 1; j < grid.colours.size(); ++j) {
              if (Distance(grid.colours[j], rgb) < Distance(grid.colours[k], rgb)) k = j;
            }
          }
        }
        lastValue = static_cast<std::uint8_t>(1 + k);
      }
    }
    grid.pixels[i] = lastValue;
  }
}

// COLORTERM is looked at first and must match exactly, while TERM need only contain "256color", as
// "xterm-256color" does. An unset variable counts as empty and leads to 16 colours.
ColourDepth ColourDepthFrom(const char* colorterm, const char* term) {
  const std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColourDepth::kTrue;
  const std::string_view t = term ? term : "";
  if (t.find("256color") != std::string_view::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

// Compares the nearest colour of the 6 x 6 x 6 cube with the nearest grey and returns the closer,
// the cube on a tie. For 0x808080 the cube offers 135 in each channel, at distance 147, but grey
// step 12 is exactly 128, so the result is 232 + 12 = 244.
int Nearest256Colour(pc::Rgb rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto nearestLevel = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    }
    return best;
  };
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  const int ri = nearestLevel(r), gi = nearestLevel(g), bi = nearestLevel(b);
  const auto cube = static_cast<pc::Rgb>(kLevels[ri] << 16 | kLevels[gi] << 8 | kLevels[bi]);
  // The grey ramp: 8, 18, ..., 238.
  const int mean = (r + g + b) / 3;
  // Adding 5 rounds to the nearest step; the clamp holds bright means at the last grey, as 255
  // would otherwise give step 25.
  const int gi2 = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const int level = 8 + 10 * gi2;
  const auto grey = static_cast<pc::Rgb>(level << 16 | level << 8 | level);
  if (Distance(grey, rgb) < Distance(cube, rgb)) return 232 + gi2;
  return 16 + 36 * ri + 6 * gi + bi;
}

// Maps onto the 16 text colours, as values 1 to 16. The colour list is left empty, which tells
// ScaleToBraille to count 16 classes.
void GridFromFrame(const pc::Frame& frame, pc::Rgb background, PixelGrid& grid) {
  grid.colours.clear();
  grid.width = frame.width;
  grid.height = frame.height;
  grid.pixels.resize(frame.pixels.size());
  // A screen holds at most 16 colours at once: remember the ones already matched.
  std::array<pc::Rgb, 16> seen{};
  std::array<std::uint8_t, 16> seenValue{};
  std::size_t seenCount = 0;
  // Neighbouring pixels mostly share their colour.
  pc::Rgb last = background;
  std::uint8_t lastValue = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const pc::Rgb rgb = frame.pixels[i];
    if (rgb != last) {
      last = rgb;
      if (rgb == background) {
        lastValue = 0;
      } else {
        std::size_t k = 0;
        while (k < seenCount && seen[k] != rgb) ++k;
        if (k < seenCount) {
          lastValue = seenValue[k];
        } else {
          lastValue = static_cast<std::uint8_t>(1 + NearestTextColour(rgb));
          // When the table is full, a further colour is still matched correctly, only searched for
          // again at each new run.
          if (seenCount < seen.size()) {
            seen[seenCount] = rgb;
            seenValue[seenCount] = lastValue;
            ++seenCount;
          }
        }
      }
    }
    grid.pixels[i] = lastValue;
  }
}

// The column must be 0 or 1 and the row 0 to 3, counted from the top left of the cell; the result
// is the dot's bit in the Unicode braille patterns.
std::uint8_t BrailleBit(int column, int row) {
  // Dots 1-3 and 4-6 run down the two columns, dots 7 and 8 form the bottom row.
  static constexpr std::uint8_t kBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  return kBits[column][row];
}

// The spans are worked out once per axis, since every cell in a row or column shares them. A dot
// is lit if any pixel under it differs from the background, so thin lines survive shrinking.
void ScaleToBraille(const PixelGrid& grid, const GraphicsLayout& layout,
                    std::vector<BrailleCell>& cells) {
  cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, BrailleCell{});
  if (grid.width < 1 || grid.height < 1) return;
  std::vector<Span> xSpans(static_cast<std::size_t>(layout.dotWidth));
  for (int d = 0; d < layout.dotWidth; ++d) xSpans[d] = DotSpan(d, layout.dotWidth, grid.width);
  std::vector<Span> ySpans(static_cast<std::size_t>(layout.dotHeight));
  for (int d = 0; d < layout.dotHeight; ++d) ySpans[d] = DotSpan(d, layout.dotHeight, grid.height);

  // The colour classes: the 16 PC colours, or the grid's own.
  const int classes = grid.colours.empty() ? 16 : static_cast<int>(grid.colours.size());
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      std::array<int, 256> counts;
      std::fill_n(counts.begin(), classes, 0);
      std::uint8_t dots = 0;
      for (int dy = 0; dy < 4; ++dy) {
        const int dotY = row * 4 + dy;
        if (dotY >= layout.dotHeight) break;
        for (int dx = 0; dx < 2; ++dx) {
          const int dotX = column * 2 + dx;
          if (dotX >= layout.dotWidth) break;
          bool lit = false;
          for (int y = ySpans[dotY].begin; y < ySpans[dotY].end; ++y) {
            const std::uint8_t* line = &grid.pixels[static_cast<std::size_t>(y) * grid.width];
            for (int x = xSpans[dotX].begin; x < xSpans[dotX].end; ++x) {
              if (line[x] != 0) {
                lit = true;
                ++counts[line[x] - 1];
              }
            }
          }
          if (lit) dots = static_cast<std::uint8_t>(dots | BrailleBit(dx, dy));
        }
      }
      BrailleCell& cell = cells[static_cast<std::size_t>(row) * layout.columns + column];
      cell.dots = dots;
      if (dots != 0) {
        // A cell has one colour for all its dots: the class with the most pixels, and the higher
        // class on a tie, because the scan runs downwards and needs a strictly larger count.
        int best = classes - 1;
        for (int c = classes - 1; c >= 0; --c) {
          if (counts[c] > counts[best]) best = c;
        }
        cell.colour = static_cast<std::int16_t>(best);
      }
    }
  }
}

// A character counts as shown only if all 64 pixels of its 8 x 8 box agree with the glyph: set
// bits in one single colour other than the background, clear bits in the background. Anything
// drawn across it later makes it part of the braille picture again.
void FindShownText(const std::vector<TextPlace>& drawn, const pc::Frame& frame, pc::Rgb background,
                   std::vector<ShownChar>& shown) {
  shown.clear();
  for (const TextPlace& place : drawn) {
    // Boxes partly outside the frame are passed over, which also keeps the pixel pointer below
    // within the frame.
    if (place.x < 0 || place.y < 0 || place.x + 8 > frame.width || place.y + 8 > frame.height) {
      continue;
    }
    const std::uint8_t(&glyph)[8] = pc::kFont8x8[place.code];
    std::optional<pc::Rgb> ink;
    bool intact = true;
    for (int row = 0; row < 8 && intact; ++row) {
      const pc::Rgb* line =
          &frame.pixels[static_cast<std::size_t>(place.y + row) * frame.width + place.x];
      for (int column = 0; column < 8; ++column) {
        const pc::Rgb rgb = line[column];
        if (glyph[row] & (0x80 >> column)) {
          if (rgb == background || (ink && *ink != rgb)) {
            intact = false;
            break;
          }
          ink = rgb;
        } else if (rgb != background) {
          intact = false;
          break;
        }
      }
    }
    // A glyph without set bits, such as a space, never finds an ink and is given the background
    // colour.
    if (intact) shown.push_back({place.x, place.y, place.code, ink.value_or(background)});
  }
  // Reading order: by y, then by x within the same y.
  std::sort(shown.begin(), shown.end(), [](const ShownChar& a, const ShownChar& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
}

// Sets the whole 8 x 8 box to background, so ScaleToBraille lights no dot for it; the limits cut
// off what lies outside the grid.
void EraseText(const std::vector<ShownChar>& shown, PixelGrid& grid) {
  for (const ShownChar& c : shown) {
    for (int y = std::max(c.y, 0); y < std::min(c.y + 8, grid.height); ++y) {
      for (int x = std::max(c.x, 0); x < std::min(c.x + 8, grid.width); ++x) {
        grid.pixels[static_cast<std::size_t>(y) * grid.width + x] = 0;
      }
    }
  }
}

}  // namespace hosts
