// What the terminal front end shows, as a grid of terminal cells, and the painter that brings a
// terminal from what it showed last to a new grid: it keeps a copy of what it has drawn and
// writes only the cells that changed, with 16-colour SGR attributes, so that an unchanged screen
// costs nothing and an update never flickers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_graphics.h"
#include "pc/text_screen.h"

namespace hosts {

// A terminal colour: a PC colour 0..15 (one of the terminal's 16 ANSI colours), the terminal's
// own colour (SGR 39 / 49), kIndexedColour + n (colour n of the 256-colour palette, SGR 38;5;n)
// or kRgbColour | 0xRRGGBB (true colour, SGR 38;2;r;g;b).
using TerminalColour = std::uint32_t;
inline constexpr TerminalColour kDefaultColour = 16;
inline constexpr TerminalColour kIndexedColour = 0x100;
inline constexpr TerminalColour kRgbColour = 0x1000000;

struct TerminalCell {
  char32_t ch = U' ';
  TerminalColour fg = kDefaultColour;
  TerminalColour bg = kDefaultColour;
  bool blink = false;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct TerminalPicture {
  int columns = 0, rows = 0;
  std::vector<TerminalCell> cells;  // row-major, columns x rows
  bool cursorVisible = false;
  int cursorColumn = 0, cursorRow = 0;  // 0-based terminal position
  // The last terminal row that shows something; a program's final screen is kept down to it.
  int lastRow = -1;

  void Clear(int c, int r);  // blanks in the terminal's colours, no cursor
  TerminalCell& At(int x, int y) { return cells[static_cast<std::size_t>(y) * columns + x]; }
  const TerminalCell& At(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * columns + x];
  }
};

// The text screen in a terminal of `columns` x `rows`: characters of code page 437 as Unicode,
// attribute colours, the cursor. A terminal smaller than 80 x 25 shows the part that holds the
// cursor.
void ComposeText(const pc::TextScreen& text, int columns, int rows, TerminalPicture& picture);

// A graphics screen scaled to braille cells: dots in the cell's colour on `background`
// (a PC colour), no cursor. The cells' colours are PC colours.
void ComposeGraphics(const std::vector<BrailleCell>& cells, const GraphicsLayout& layout,
                     int background, int columns, int rows, TerminalPicture& picture);
// The same with the cells' colours numbering `colours` (terminal colours) and a terminal
// colour as background.
void ComposeGraphics(const std::vector<BrailleCell>& cells, const GraphicsLayout& layout,
                     const std::vector<TerminalColour>& colours, TerminalColour background,
                     int columns, int rows, TerminalPicture& picture);

// The terminal colour that shows `rgb` at `depth`: the nearest PC colour, the nearest colour of
// the 256-colour palette, or `rgb` itself.
TerminalColour TerminalColourOf(pc::Rgb rgb, ColourDepth depth);

// Puts the characters of `shown` (in a frame of `frameWidth` x `frameHeight` laid out as
// `layout`) into `picture` as text over the braille picture: a run of characters side by side
// in one pixel row goes into consecutive cells from the cell under its first character, on the
// row under the characters' middle, moved left where it would run past the terminal's edge. So
// a label stays readable however small the terminal, even where its pixels spanned fewer cells.
// The characters take the terminal colour of their pixels at `depth`, on the picture's
// background.
void OverlayText(const std::vector<ShownChar>& shown, const GraphicsLayout& layout, int frameWidth,
                 int frameHeight, ColourDepth depth, TerminalPicture& picture);

// Writes the UTF-8 `text` into row `row` of `picture` in the terminal's own colours, cut at
// the right edge, over whatever the row held: a line of the front end's own beside the PC's
// screen.
void PutLine(std::string_view text, int row, TerminalPicture& picture);

// The smallest terminal that shows the whole text screen, cell for cell. (The graphics screens
// are fitted to any size.)
inline constexpr int kMinTerminalColumns = pc::TextScreen::kColumns;
inline constexpr int kMinTerminalRows = pc::TextScreen::kRows;

// What a terminal of `columns` x `rows` (smaller than the above) shows instead of the text
// screen: its size, the size the screen needs and that the screen comes back at that size,
// word-wrapped from the top row in the terminal's own colours, without a cursor.
void ComposeTooSmall(int columns, int rows, TerminalPicture& picture);

// The SGR parameters that select PC colour `colour` as foreground or background.
int SgrForeground(int colour);
int SgrBackground(int colour);

class TerminalPainter {
 public:
  // Forgets what the terminal shows (start, size change, return from a stop): the next Paint
  // clears it and draws every cell.
  void Invalidate() { valid_ = false; }

  // Appends to `out` the bytes that make the terminal show `picture`; nothing when it already
  // does.
  void Paint(const TerminalPicture& picture, std::string& out);

  // Appends the bytes that leave the terminal for the shell: attributes reset, cursor visible,
  // on the line below the last row that shows something.
  void Park(std::string& out) const;
  // The 1-based terminal row on which Park() puts the cursor before its line feed.
  int ParkRow() const { return shown_.lastRow < 0 ? 1 : shown_.lastRow + 1; }

 private:
  void SetAttributes(const TerminalCell& cell, std::string& out);

  bool valid_ = false;
  TerminalPicture shown_;  // what the terminal shows
  // The attributes in effect on the terminal.
  TerminalColour fg_ = kDefaultColour, bg_ = kDefaultColour;
  bool blink_ = false;
  bool cursorShown_ = true;
  int cursorColumn_ = -1, cursorRow_ = -1;  // where the cursor was left, -1 when unknown
};

}  // namespace hosts
