// Graphics screens in braille cells: fitting the picture into the terminal, scaling that never
// loses a lit pixel, the colour of a cell, and frames turned into terminal colours.
#include "hosts/terminal/terminal_graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/machine.h"

namespace {

using hosts::BrailleCell;
using hosts::GraphicsLayout;
using hosts::PixelGrid;

PixelGrid Blank(int width, int height) {
  PixelGrid g;
  g.width = width;
  g.height = height;
  g.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return g;
}

void Set(PixelGrid& g, int x, int y, int colour) {
  g.pixels[static_cast<std::size_t>(y) * g.width + x] = static_cast<std::uint8_t>(1 + colour);
}

// Whether dot (dx, dy) of the layout's dot grid is set.
bool DotSet(const std::vector<BrailleCell>& cells, const GraphicsLayout& layout, int dx, int dy) {
  const BrailleCell& cell = cells[static_cast<std::size_t>(dy / 4) * layout.columns + dx / 2];
  return (cell.dots & hosts::BrailleBit(dx % 2, dy % 4)) != 0;
}

int LitDots(const std::vector<BrailleCell>& cells) {
  int n = 0;
  for (const BrailleCell& c : cells) n += __builtin_popcount(c.dots);
  return n;
}

// Terminal sizes from tiny to larger than the picture, odd ones included.
struct Size {
  int columns, rows;
};
const Size kSizes[] = {{1, 1},   {3, 2},    {10, 3},   {20, 30},  {33, 7},    {40, 12},  {80, 24},
                       {80, 25}, {100, 40}, {132, 43}, {211, 57}, {300, 100}, {400, 150}};

TEST(FitGraphics, FillsTheTerminalAtFourToThreeAndCentres) {
  // A cell twice as high as wide holds 2 x 4 square dots. Expected: the largest 4:3 dot area
  // within 2C x 4R dots (rounded), its cells, and the margins split evenly.
  struct Case {
    int columns, rows;
    double cellAspect;
    GraphicsLayout expected;  // left, top, columns, rows, dotWidth, dotHeight
  };
  const Case cases[] = {
      // 200 x 160 dots: the full width, 150 high (37.5 rows).
      {100, 40, 2.0, {0, 1, 100, 38, 200, 150}},
      // 160 x 96 dots: the full height, 128 wide.
      {80, 24, 2.0, {8, 0, 64, 24, 128, 96}},
      // 160 x 100 dots: 133 wide.
      {80, 25, 2.0, {6, 0, 67, 25, 133, 100}},
      // 40 x 120 dots: the full width, 30 high.
      {20, 30, 2.0, {0, 11, 20, 8, 40, 30}},
      {200, 60, 2.0, {20, 0, 160, 60, 320, 240}},
      {300, 100, 2.0, {16, 0, 267, 100, 533, 400}},
      {1, 1, 2.0, {0, 0, 1, 1, 2, 2}},
      // Square cells: a dot is half as high as wide, so 4:3 needs 1.5 dots down per dot across.
      {100, 40, 1.0, {23, 0, 54, 40, 107, 160}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::FitGraphics(c.columns, c.rows, c.cellAspect), c.expected)
        << c.columns << "x" << c.rows << " aspect " << c.cellAspect;
  }
}

TEST(FitGraphics, StaysInsideEveryTerminal) {
  for (const Size& s : kSizes) {
    const GraphicsLayout l = hosts::FitGraphics(s.columns, s.rows);
    EXPECT_GE(l.left, 0);
    EXPECT_GE(l.top, 0);
    EXPECT_LE(l.left + l.columns, s.columns) << s.columns << "x" << s.rows;
    EXPECT_LE(l.top + l.rows, s.rows) << s.columns << "x" << s.rows;
    EXPECT_GE(l.dotWidth, 1);
    EXPECT_GE(l.dotHeight, 1);
    EXPECT_EQ(l.columns, (l.dotWidth + 1) / 2);
    EXPECT_EQ(l.rows, (l.dotHeight + 3) / 4);
  }
}

TEST(DotSpan, SpansCoverEveryPixelInOrderWithoutGaps) {
  for (const int pixels : {1, 7, 200, 480, 640}) {
    for (int dots = 1; dots <= 1300; dots += (dots < 50 ? 1 : 37)) {
      int covered = 0;  // every pixel below this is in some span
      for (int d = 0; d < dots; ++d) {
        const hosts::Span s = hosts::DotSpan(d, dots, pixels);
        ASSERT_LT(s.begin, s.end) << d << "/" << dots << " of " << pixels;
        ASSERT_LE(s.begin, covered) << "gap before dot " << d << "/" << dots << " of " << pixels;
        ASSERT_LE(s.end, pixels);
        covered = std::max(covered, s.end);
      }
      EXPECT_EQ(covered, pixels) << dots << " dots over " << pixels;
    }
  }
}

TEST(ScaleToBraille, DotsAreNumberedAsUnicodeBraille) {
  // Given a 2 x 4 picture on exactly one cell's dots, when one pixel is lit, then the braille
  // dot at its place is set: dots 1, 2, 3, 7 down the left, 4, 5, 6, 8 down the right.
  const int expected[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const GraphicsLayout one{0, 0, 1, 1, 2, 4};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 2; ++x) {
      PixelGrid g = Blank(2, 4);
      Set(g, x, y, 15);
      std::vector<BrailleCell> cells;
      hosts::ScaleToBraille(g, one, cells);
      ASSERT_EQ(cells.size(), 1u);
      EXPECT_EQ(cells[0].dots, expected[y][x]) << x << "," << y;
      EXPECT_EQ(cells[0].colour, 15);
    }
  }
}

TEST(ScaleToBraille, BlankPictureGivesBlankCells) {
  const GraphicsLayout l = hosts::FitGraphics(100, 40);
  std::vector<BrailleCell> cells;
  hosts::ScaleToBraille(Blank(640, 480), l, cells);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(l.columns * l.rows));
  for (const BrailleCell& c : cells) EXPECT_EQ(c, BrailleCell{});
}

// A one-pixel horizontal line at `y` must set, in every dot column, a dot of a row whose span
// holds y; a vertical one at `x` likewise in every dot row.
void ExpectHorizontalLineVisible(int width, int height, int y, const GraphicsLayout& l) {
  PixelGrid g = Blank(width, height);
  for (int x = 0; x < width; ++x) Set(g, x, y, 15);
  std::vector<BrailleCell> cells;
  hosts::ScaleToBraille(g, l, cells);
  int dy = 0;
  while (hosts::DotSpan(dy, l.dotHeight, height).end <= y) ++dy;
  for (int dx = 0; dx < l.dotWidth; ++dx) {
    ASSERT_TRUE(DotSet(cells, l, dx, dy))
        << "line y=" << y << " of " << height << " lost at dot " << dx << "," << dy << " in "
        << l.columns << "x" << l.rows;
  }
}

void ExpectVerticalLineVisible(int width, int height, int x, const GraphicsLayout& l) {
  PixelGrid g = Blank(width, height);
  for (int y = 0; y < height; ++y) Set(g, x, y, 15);
  std::vector<BrailleCell> cells;
  hosts::ScaleToBraille(g, l, cells);
  int dx = 0;
  while (hosts::DotSpan(dx, l.dotWidth, width).end <= x) ++dx;
  for (int dy = 0; dy < l.dotHeight; ++dy) {
    ASSERT_TRUE(DotSet(cells, l, dx, dy))
        << "line x=" << x << " of " << width << " lost at dot " << dx << "," << dy << " in "
        << l.columns << "x" << l.rows;
  }
}

TEST(ScaleToBraille, EveryOnePixelRowOfTheCgaScreenStaysVisible) {
  // Given the 640 x 200 screen at terminal sizes from tiny to enlarging (300 x 100 gives 400
  // dot rows for its 200 pixel rows), when any single row of pixels is lit, then it shows as an
  // unbroken row of dots.
  for (const Size s : {Size{10, 3}, Size{100, 40}, Size{300, 100}}) {
    const GraphicsLayout l = hosts::FitGraphics(s.columns, s.rows);
    for (int y = 0; y < 200; ++y) ExpectHorizontalLineVisible(640, 200, y, l);
  }
}

TEST(ScaleToBraille, OnePixelLinesStayVisibleAtEveryTerminalSize) {
  const int cgaRows[] = {0, 1, 2, 99, 100, 101, 197, 198, 199};
  const int vgaRows[] = {0, 1, 2, 3, 239, 240, 241, 477, 478, 479};
  const int columns[] = {0, 1, 2, 3, 318, 319, 320, 321, 637, 638, 639};
  for (const Size& s : kSizes) {
    const GraphicsLayout l = hosts::FitGraphics(s.columns, s.rows);
    for (const int y : cgaRows) ExpectHorizontalLineVisible(640, 200, y, l);
    for (const int y : vgaRows) ExpectHorizontalLineVisible(640, 480, y, l);
    for (const int x : columns) {
      ExpectVerticalLineVisible(640, 200, x, l);
      ExpectVerticalLineVisible(640, 480, x, l);
    }
  }
}

TEST(ScaleToBraille, ASingleLitPixelAnywhereLeavesADotOfItsColour) {
  std::mt19937 random(437);
  for (const Size& s : kSizes) {
    const GraphicsLayout l = hosts::FitGraphics(s.columns, s.rows);
    for (int i = 0; i < 20; ++i) {
      const int x = static_cast<int>(random() % 640);
      const int y = static_cast<int>(random() % 480);
      const int colour = static_cast<int>(random() % 16);
      PixelGrid g = Blank(640, 480);
      Set(g, x, y, colour);
      std::vector<BrailleCell> cells;
      hosts::ScaleToBraille(g, l, cells);
      ASSERT_GE(LitDots(cells), 1) << x << "," << y << " in " << s.columns << "x" << s.rows;
      for (const BrailleCell& c : cells) {
        if (c.dots != 0) {
          EXPECT_EQ(c.colour, colour);
        }
      }
    }
  }
}

TEST(ScaleToBraille, DiagonalLineShowsInEveryCellItCrosses) {
  // A diagonal from corner to corner crosses every cell row and column of the picture.
  for (const Size& s : kSizes) {
    const GraphicsLayout l = hosts::FitGraphics(s.columns, s.rows);
    PixelGrid g = Blank(640, 200);
    for (int x = 0; x < 640; ++x) Set(g, x, x * 199 / 639, 15);
    std::vector<BrailleCell> cells;
    hosts::ScaleToBraille(g, l, cells);
    std::vector<bool> rowHit(static_cast<std::size_t>(l.rows)), columnHit(l.columns);
    for (int r = 0; r < l.rows; ++r) {
      for (int c = 0; c < l.columns; ++c) {
        if (cells[static_cast<std::size_t>(r) * l.columns + c].dots != 0) {
          rowHit[r] = true;
          columnHit[c] = true;
        }
      }
    }
    for (int r = 0; r < l.rows; ++r) EXPECT_TRUE(rowHit[r]) << "row " << r;
    for (int c = 0; c < l.columns; ++c) EXPECT_TRUE(columnHit[c]) << "column " << c;
  }
}

TEST(ScaleToBraille, CellTakesItsMostFrequentLitColour) {
  // Given one cell over an 8 x 8 picture, when its pixels hold several colours, then the cell
  // shows the colour most of its lit pixels have (background pixels do not count), a tie going
  // to the higher colour number.
  struct Case {
    std::vector<int> colours;  // one per lit pixel, in reading order from (0, 0)
    int expected;
  };
  const Case cases[] = {
      {{4}, 4},
      {{4, 4, 4, 2, 2, 2, 2, 2}, 2},
      {{2, 2, 2, 2, 2, 4, 4, 4}, 2},
      {{1, 9}, 9},
      {{9, 1}, 9},
      {{0, 0, 0, 12}, 0},  // a lit pixel may be black where the background colour is not
      {{3, 3, 5, 5, 5, 7, 7}, 5},
  };
  const GraphicsLayout one{0, 0, 1, 1, 2, 4};
  for (const Case& c : cases) {
    PixelGrid g = Blank(8, 8);
    for (std::size_t i = 0; i < c.colours.size(); ++i) {
      Set(g, static_cast<int>(i % 8), static_cast<int>(i / 8), c.colours[i]);
    }
    std::vector<BrailleCell> cells;
    hosts::ScaleToBraille(g, one, cells);
    EXPECT_EQ(cells[0].colour, c.expected) << c.colours.size() << " pixels";
  }
}

TEST(NearestTextColour, StandardColoursMapToThemselvesAndOthersToTheClosest) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(hosts::NearestTextColour(pc::TextColour(i)), i);
  EXPECT_EQ(hosts::NearestTextColour(pc::MakeRgb(200, 10, 10)), 4);     // red
  EXPECT_EQ(hosts::NearestTextColour(pc::MakeRgb(250, 250, 100)), 14);  // yellow
  EXPECT_EQ(hosts::NearestTextColour(pc::MakeRgb(10, 10, 40)), 0);      // near black
  EXPECT_EQ(hosts::NearestTextColour(pc::MakeRgb(90, 90, 90)), 8);      // dark grey
  EXPECT_EQ(hosts::NearestTextColour(pc::MakeRgb(60, 60, 250)), 9);     // light blue
}

TEST(GridFromFrame, BackgroundIsUnlitAndOtherColoursLitInTheirNearestColour) {
  pc::Frame frame;
  frame.Resize(4, 1);
  const pc::Rgb background = pc::MakeRgb(0, 0, 170);  // colour 0 reprogrammed to blue
  frame.pixels = {background, pc::MakeRgb(255, 255, 255), pc::MakeRgb(0, 0, 0),
                  pc::MakeRgb(170, 0, 0)};
  PixelGrid grid;
  hosts::GridFromFrame(frame, background, grid);
  EXPECT_EQ(grid.width, 4);
  EXPECT_EQ(grid.height, 1);
  EXPECT_EQ(grid.pixels, (std::vector<std::uint8_t>{0, 1 + 15, 1 + 0, 1 + 4}));
}

TEST(GridFromFrame, ManyColoursAreAllMatched) {
  // More distinct colours than a screen holds still map each to its nearest colour.
  pc::Frame frame;
  frame.Resize(64, 1);
  for (int i = 0; i < 64; ++i) {
    frame.pixels[i] = pc::TextColour(i % 16) ^ static_cast<pc::Rgb>(i / 16);  // tiny offsets
  }
  PixelGrid grid;
  hosts::GridFromFrame(frame, pc::MakeRgb(1, 2, 3), grid);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(grid.pixels[i], 1 + i % 16) << i;
}

TEST(GridFromFrameExact, EachDistinctColourIsAClassOfItsOwn) {
  // Given the sixteen reds of a DAC ramp, which the 16 terminal colours merge into three.
  pc::Frame frame;
  frame.Resize(17, 1);
  const pc::Rgb background = pc::MakeRgb(0, 0, 0);
  frame.pixels[0] = background;
  for (int i = 1; i <= 16; ++i) {
    frame.pixels[i] = pc::MakeRgb(static_cast<std::uint8_t>(i * 15), 0, 0);
  }
  PixelGrid grid;
  hosts::GridFromFrameExact(frame, background, grid);
  ASSERT_EQ(grid.colours.size(), 16u);
  EXPECT_EQ(grid.pixels[0], 0);
  for (int i = 1; i <= 16; ++i) {
    ASSERT_EQ(grid.pixels[i], i) << i;
    EXPECT_EQ(grid.colours[i - 1], frame.pixels[i]) << i;
  }
  // Then each braille cell takes the colour of its own bar.
  const hosts::GraphicsLayout layout{0, 0, 17, 1, 34, 4};
  std::vector<hosts::BrailleCell> cells;
  hosts::ScaleToBraille(grid, layout, cells);
  ASSERT_EQ(cells.size(), 17u);
  EXPECT_EQ(cells[0].colour, -1);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(cells[i].colour, i - 1) << i;
  // And a grid made afresh forgets the classes of the last one.
  hosts::GridFromFrame(frame, background, grid);
  EXPECT_TRUE(grid.colours.empty());
}

TEST(GridFromFrameExact, ColoursBeyondTheLastClassJoinTheNearest) {
  pc::Frame frame;
  frame.Resize(300, 1);
  for (int i = 0; i < 300; ++i) {
    frame.pixels[i] = pc::MakeRgb(static_cast<std::uint8_t>(i % 256), i < 256 ? 0 : 200, 0);
  }
  PixelGrid grid;
  hosts::GridFromFrameExact(frame, pc::MakeRgb(0, 0, 255), grid);
  EXPECT_EQ(grid.colours.size(), 255u);
  for (int i = 0; i < 300; ++i) EXPECT_NE(grid.pixels[i], 0) << i;
}

TEST(ColourDepth, ComesFromColortermAndTerm) {
  using hosts::ColourDepth;
  struct Case {
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"truecolor", "xterm", ColourDepth::kTrue},     {"24bit", nullptr, ColourDepth::kTrue},
      {nullptr, "xterm-256color", ColourDepth::k256}, {"", "tmux-256color", ColourDepth::k256},
      {"yes", "screen-256color", ColourDepth::k256},  {nullptr, "xterm", ColourDepth::k16},
      {nullptr, "linux", ColourDepth::k16},           {nullptr, nullptr, ColourDepth::k16},
      {"TRUECOLOR", "vt100", ColourDepth::k16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::ColourDepthFrom(c.colorterm, c.term), c.depth)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST(Nearest256Colour, CubeAndGreyRamp) {
  struct Case {
    pc::Rgb rgb;
    int colour;
  };
  const Case cases[] = {
      {pc::MakeRgb(0, 0, 0), 16},                                        // the cube's black
      {pc::MakeRgb(255, 255, 255), 231},                                 // its white
      {pc::MakeRgb(255, 0, 0), 196},     {pc::MakeRgb(170, 0, 0), 124},  // 175: level 3 of red
      {pc::MakeRgb(85, 85, 255), 63},                                    // the PC's light blue
      {pc::MakeRgb(255, 255, 85), 227},                                  // its yellow
      {pc::MakeRgb(128, 128, 128), 244},  // grey 128 on the ramp (8 + 10 * 12)
      {pc::MakeRgb(18, 18, 18), 233},
  };
  for (const Case& c : cases) EXPECT_EQ(hosts::Nearest256Colour(c.rgb), c.colour) << c.rgb;
}

// A frame of `width` x `height` in `background` with `text` drawn in `ink` at (x, y).
pc::Frame FrameWithText(int width, int height, pc::Rgb background, int x, int y,
                        const std::string& text, pc::Rgb ink) {
  pc::Frame frame;
  frame.Resize(width, height);
  std::fill(frame.pixels.begin(), frame.pixels.end(), background);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = pc::kFont8x8[static_cast<std::uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) {
          frame.pixels[static_cast<std::size_t>(y + row) * width + x + 8 * static_cast<int>(i) +
                       column] = ink;
        }
      }
    }
  }
  return frame;
}

TEST(FindShownText, OnlyCharactersWhosePixelsStillShowThemAreText) {
  const pc::Rgb black = pc::MakeRgb(0, 0, 0), white = pc::MakeRgb(255, 255, 255);
  const pc::Frame frame = FrameWithText(64, 16, black, 8, 4, "1.0 t", white);
  const std::vector<hosts::TextPlace> drawn = {
      {40, 4, 't'}, {8, 4, '1'}, {16, 4, '.'}, {24, 4, '0'}, {32, 4, ' '},  // as drawn
      {0, 4, 'x'},                                                          // since cleared
      {9, 4, '1'},                                                          // a pixel off
      {16, 4, ','},                                                         // other glyph
      {60, 4, 'a'},                                                         // off the frame
  };
  std::vector<hosts::ShownChar> shown;
  hosts::FindShownText(drawn, frame, black, shown);
  // Then the intact ones, in reading order, in their pixels' colour; the blank counts.
  const std::vector<hosts::ShownChar> expected = {{8, 4, '1', white},
                                                  {16, 4, '.', white},
                                                  {24, 4, '0', white},
                                                  {32, 4, ' ', black},
                                                  {40, 4, 't', white}};
  EXPECT_EQ(shown, expected);

  // When a line crosses the "0" or its cell, it is picture again.
  pc::Frame crossed = frame;
  crossed.pixels[static_cast<std::size_t>(4 + 7) * 64 + 24] = white;  // below the glyph
  hosts::FindShownText(drawn, crossed, black, shown);
  EXPECT_EQ(shown.size(), 4u);
  for (const auto& c : shown) EXPECT_NE(c.code, '0');
  // A glyph in two colours (half overdrawn in another) is picture too.
  pc::Frame twoColours = frame;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 12; ++x) {
      pc::Rgb& p = twoColours.pixels[static_cast<std::size_t>(y) * 64 + x];
      if (p == white) p = pc::MakeRgb(255, 0, 0);
    }
  }
  hosts::FindShownText(drawn, twoColours, black, shown);
  EXPECT_EQ(shown.size(), 4u);
  for (const auto& c : shown) EXPECT_NE(c.code, '1');
}

TEST(FindShownText, EraseTextLeavesTheRestOfThePicture) {
  const pc::Rgb black = pc::MakeRgb(0, 0, 0), white = pc::MakeRgb(255, 255, 255);
  pc::Frame frame = FrameWithText(32, 16, black, 8, 0, "y", white);
  frame.pixels[static_cast<std::size_t>(12) * 32 + 10] = white;  // a pixel of the picture
  std::vector<hosts::ShownChar> shown;
  hosts::FindShownText({{8, 0, 'y'}}, frame, black, shown);
  ASSERT_EQ(shown.size(), 1u);
  PixelGrid grid;
  hosts::GridFromFrame(frame, black, grid);
  hosts::EraseText(shown, grid);
  int lit = 0;
  for (const auto v : grid.pixels) lit += v != 0;
  EXPECT_EQ(lit, 1);
  EXPECT_NE(grid.At(10, 12), 0);
}

}  // namespace
