// A graphics screen drawn in terminal character cells with Unicode braille patterns: each cell
// holds 2 x 4 dots, so a terminal of C x R cells offers 2C x 4R dots. The picture is fitted into
// them at its display aspect of 4:3 and scaled so that every lit pixel leaves a mark: a dot is
// set when ANY source pixel of its area is lit, so a one-pixel line never vanishes, however
// small the terminal. Each cell takes one colour, the most frequent lit colour of its area.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/frame.h"

namespace hosts {

// Where the picture lies in the terminal and how many dots it spans.
struct GraphicsLayout {
  int left = 0, top = 0;            // first cell, 0-based terminal column and row
  int columns = 0, rows = 0;        // cells covered
  int dotWidth = 0, dotHeight = 0;  // dots covered (dotWidth <= 2 columns, dotHeight <= 4 rows)
  friend bool operator==(const GraphicsLayout&, const GraphicsLayout&) = default;
};

// Fits a picture of display aspect `pictureAspect` (width / height) into a terminal of
// `terminalColumns` x `terminalRows` cells whose cells are `cellAspect` times as high as wide,
// as large as it fits, centred.
GraphicsLayout FitGraphics(int terminalColumns, int terminalRows, double cellAspect = 2.0,
                           double pictureAspect = 4.0 / 3.0);

// The first and one-past-last source pixel of dot `dot` of `dots` along an axis of `pixels`
// pixels. Neighbouring dots' spans meet without gap, so together they cover every pixel; each
// span holds at least one pixel.
struct Span {
  int begin = 0, end = 0;
};
Span DotSpan(int dot, int dots, int pixels);

// A picture as colour classes: 0 for the background, 1 + c for a lit pixel of class c. With
// the 16 terminal colours class c is PC colour c (0..15); with more, each distinct colour of the
// frame is a class of its own, `colours[c]` (at most 255 of them).
struct PixelGrid {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // row-major
  std::vector<pc::Rgb> colours;      // the classes' colours, empty for the 16 PC colours
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The PC colour (0..15, standard EGA/VGA values) nearest to `rgb`.
int NearestTextColour(pc::Rgb rgb);

// The displayed frame as a grid: pixels of colour `background` are unlit, all others lit in the
// nearest PC colour.
void GridFromFrame(const pc::Frame& frame, pc::Rgb background, PixelGrid& grid);
// The same with a class for each distinct colour (for terminals with more than 16 colours);
// colours beyond the 255th join the nearest class.
void GridFromFrameExact(const pc::Frame& frame, pc::Rgb background, PixelGrid& grid);

// How many colours the terminal shows: the 16 ANSI colours, the 256-colour palette, or true
// colour.
enum class ColourDepth { k16, k256, kTrue };
// From the environment: true colour when COLORTERM is "truecolor" or "24bit", 256 colours when
// TERM names a 256-colour terminal ("xterm-256color", "tmux-256color", ...), 16 otherwise.
// Either may be null.
ColourDepth ColourDepthFrom(const char* colorterm, const char* term);
// The number of the colour of the 256-colour palette nearest to `rgb`, from its 6 x 6 x 6 cube
// (16..231) and grey ramp (232..255).
int Nearest256Colour(pc::Rgb rgb);

struct BrailleCell {
  std::uint8_t dots = 0;     // braille dot bits: U+2800 + dots is the character
  std::int16_t colour = -1;  // class of the dots (a PC colour with 16), -1 when no dot is set
  friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

// Scales `grid` onto the layout's dots; `cells` becomes layout.columns x layout.rows, row-major.
// Ties of the most frequent colour go to the higher (brighter) colour number.
void ScaleToBraille(const PixelGrid& grid, const GraphicsLayout& layout,
                    std::vector<BrailleCell>& cells);

// The bit of braille dot (column 0..1, row 0..3) within a cell.
std::uint8_t BrailleBit(int column, int row);

// Text on a graphics screen: a character of the 8 x 8 font with its top-left pixel at (x, y).
struct TextPlace {
  int x = 0, y = 0;
  std::uint8_t code = 0;
};
// A character that the picture shows, in the colour of its pixels.
struct ShownChar {
  int x = 0, y = 0;
  std::uint8_t code = 0;
  pc::Rgb colour = 0;
  friend bool operator==(const ShownChar&, const ShownChar&) = default;
};

// The places of `drawn` whose 8 x 8 pixels in `frame` still show their character: the glyph's
// pixels all in one colour other than `background`, the cell's other pixels `background`. A
// character since overdrawn, cleared or scrolled away is not shown; a blank counts where its
// cell is blank. Top to bottom, left to right.
void FindShownText(const std::vector<TextPlace>& drawn, const pc::Frame& frame, pc::Rgb background,
                   std::vector<ShownChar>& shown);

// Makes the cells of `shown` unlit in `grid`, so that the braille picture leaves them to the
// characters.
void EraseText(const std::vector<ShownChar>& shown, PixelGrid& grid);

}  // namespace hosts
