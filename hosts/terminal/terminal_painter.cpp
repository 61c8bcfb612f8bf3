/*
 * Builds grids of terminal cells from the PC's text screen, from braille graphics or from a
 * notice, and turns the difference between two grids into escape sequences. A compose function
 * first clears the picture to the wanted size and then fills it; text overlays and single lines
 * are written on top afterwards, so they must come later. Painting compares the finished picture
 * with the painter's own copy of what the terminal shows and updates that copy as it writes. The
 * last row in use travels with the picture into that copy, where parking the cursor reads it.
 */
#include "hosts/terminal/terminal_painter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace hosts {

namespace {

// The ANSI colour numbers of the PC's colours 0..7: the PC counts blue, green, red as bits
// 0, 1, 2; ANSI counts red, green, blue.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// Positions are 0-based here and 1-based in the escape sequence, row first: column 0, row 4 gives
// ESC [5;1H.
void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

// The first of the viewport's `size` positions along an axis of `length`, keeping `cursor` in.
int ViewStart(int length, int size, int cursor) {
  // A view shorter than the axis scrolls just far enough to make the cursor its last position: of
  // 80 columns with 40 shown, cursor 50 gives start 11, while a cursor up to 39 gives 0.
  if (size >= length) return 0;
  return std::clamp(cursor - size + 1, 0, length - size);
}

// A blank counts only through a background that is neither black nor the terminal's own; its
// foreground and blinking are ignored.
bool ShowsSomething(const TerminalCell& cell) {
  return (cell.ch != U' ' && cell.ch != U'\u00A0') || (cell.bg != 0 && cell.bg != kDefaultColour);
}

}  // namespace

void TerminalPicture::Clear(int c, int r) {
  columns = std::max(c, 0);
  rows = std::max(r, 0);
  cells.assign(static_cast<std::size_t>(columns) * rows, TerminalCell{});
  cursorVisible = false;
  cursorColumn = cursorRow = 0;
  lastRow = -1;
}

int SgrForeground(int colour) {
  if (colour < 0 || colour > 15) return 39;
  // Colours 8 to 15 use the bright range with the same hue: 12 gives 90 + kAnsi[4] = 91. The guard
  // above sends kDefaultColour (16) to 39.
  return (colour < 8 ? 30 : 90) + kAnsi[colour & 7];
}

int SgrBackground(int colour) {
  if (colour < 0 || colour > 15) return 49;
  return (colour < 8 ? 40 : 100) + kAnsi[colour & 7];
}

void ComposeText(const pc::TextScreen& text, int columns, int rows, TerminalPicture& picture) {
  picture.Clear(columns, rows);
  // With the cursor clamped to the screen, its position minus the view's start is bound to fall
  // inside the shown part.
  const int cursorX = std::clamp(text.CursorX(), 0, pc::TextScreen::kColumns - 1);
  const int cursorY = std::clamp(text.CursorY(), 0, pc::TextScreen::kRows - 1);
  const int x0 = ViewStart(pc::TextScreen::kColumns, columns, cursorX);
  const int y0 = ViewStart(pc::TextScreen::kRows, rows, cursorY);
  const int shownColumns = std::min(columns, pc::TextScreen::kColumns);
  const int shownRows = std::min(rows, pc::TextScreen::kRows);
  for (int y = 0; y < shownRows; ++y) {
    for (int x = 0; x < shownColumns; ++x) {
      const pc::TextCell& cell = text.At(x0 + x, y0 + y);
      TerminalCell& out = picture.At(x, y);
      out.ch = pc::Cp437ToUnicode(cell.ch);
      out.fg = static_cast<std::uint8_t>(cell.attr & 15);
      // Bits 0 to 3 are the foreground, 4 to 6 the background, 7 blinking: 0x9E is colour 14 on 1,
      // blinking.
      out.bg = static_cast<std::uint8_t>((cell.attr >> 4) & 7);
      out.blink = (cell.attr & 0x80) != 0;
      if (ShowsSomething(out)) picture.lastRow = y;
    }
  }
  if (shownColumns > 0 && shownRows > 0) {
    picture.cursorVisible = true;
    picture.cursorColumn = cursorX - x0;
    picture.cursorRow = cursorY - y0;
    // The cursor's row counts as used even when it is blank, so Park() does not go above it.
    picture.lastRow = std::max(picture.lastRow, picture.cursorRow);
  }
}

void PutLine(std::string_view text, int row, TerminalPicture& picture) {
  if (row < 0 || row >= picture.rows) return;
  for (int x = 0; x < picture.columns; ++x) picture.At(x, row) = TerminalCell{};
  std::size_t pos = 0;
  for (int x = 0; x < picture.columns && pos < text.size(); ++x) {
    picture.At(x, row).ch = pc::DecodeUtf8(text, pos);
  }
  // An empty text still blanks the row but does not make it count as used.
  if (!text.empty()) picture.lastRow = std::max(picture.lastRow, row);
}

void ComposeTooSmall(int columns, int rows, TerminalPicture& picture) {
  picture.Clear(columns, rows);
  const std::string text =
      "This terminal has " + std::to_string(columns) + " \u00d7 " + std::to_string(rows) +
      " cells; the screen needs " + std::to_string(kMinTerminalColumns) + " \u00d7 " +
      std::to_string(kMinTerminalRows) + ". It shows again once the terminal is that large.";
  // Word by word; a word wider than the terminal is cut at its edge.
  int x = 0, y = 0;
  std::size_t pos = 0;
  while (pos < text.size() && y < rows) {
    // After the last word find() returns npos, which min() turns into the end of the text; pos
    // then passes the end and the loop stops.
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    // Decoding first makes the width a count of characters, not bytes: the multiplication sign
    // takes two bytes but one cell.
    std::vector<char32_t> word;
    for (std::size_t at = pos; at < end;) word.push_back(pc::DecodeUtf8(text, at));
    const auto width = static_cast<int>(word.size());
    // The 1 is the blank before the word. At 20 columns "This terminal has 20" ends exactly at the
    // edge, and the sign after it wraps.
    if (x > 0 && x + 1 + width > columns) {
      x = 0;
      ++y;
    } else if (x > 0) {
      ++x;  // the blank between two words
    }
    if (y >= rows) break;
    for (const char32_t ch : word) {
      if (x < columns) picture.At(x++, y).ch = ch;
    }
    picture.lastRow = y;
    pos = end + 1;
  }
}

void OverlayText(const std::vector<ShownChar>& shown, const GraphicsLayout& layout, int frameWidth,
                 int frameHeight, ColourDepth depth, TerminalPicture& picture) {
  if (frameWidth < 1 || frameHeight < 1 || layout.dotWidth < 1 || layout.dotHeight < 1) return;
  std::size_t i = 0;
  while (i < shown.size()) {
    // One run: characters in one pixel row, each 8 pixels right of the one before.
    std::size_t end = i + 1;
    while (end < shown.size() && shown[end].y == shown[i].y &&
           shown[end].x == shown[end - 1].x + 8) {
      ++end;
    }
    const auto length = static_cast<int>(end - i);
    const auto dotX =
        static_cast<int>(static_cast<std::int64_t>(shown[i].x) * layout.dotWidth / frameWidth);
    // The 4 added to y picks the glyph's middle. In a 320 x 200 frame on 160 x 120 dots at cell
    // (0, 0), a character at (160, 96) has dotX 80 and dotY 60, so column 40, row 15.
    const auto dotY = static_cast<int>(static_cast<std::int64_t>(shown[i].y + 4) *
                                       layout.dotHeight / frameHeight);
    const int row = layout.top + dotY / 4;
    int column = layout.left + dotX / 2;
    // A run longer than the terminal makes the inner value negative; max() then starts it at
    // column 0 and the loop below cuts its end.
    column = std::max(0, std::min(column, picture.columns - length));
    if (row >= 0 && row < picture.rows) {
      for (int k = 0; k < length && column + k < picture.columns; ++k) {
        const ShownChar& c = shown[i + static_cast<std::size_t>(k)];
        TerminalCell& cell = picture.At(column + k, row);
        cell.ch = c.code == 0 ? U' ' : pc::Cp437ToUnicode(c.code);
        // Only the character and foreground change, so the background set by ComposeGraphics
        // stays.
        cell.fg = TerminalColourOf(c.colour, depth);
      }
      picture.lastRow = std::max(picture.lastRow, row);
    }
    i = end;
  }
}

TerminalColour TerminalColourOf(pc::Rgb rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrue:
      // The mask keeps higher bits of rgb out of the tag: 0xFF8000 becomes 0x1FF8000.
      return kRgbColour | (rgb & 0xFFFFFF);
    case ColourDepth::k256:
      return kIndexedColour + static_cast<TerminalColour>(Nearest256Colour(rgb));
    case ColourDepth::k16:
      break;
  }
  return static_cast<TerminalColour>(NearestTextColour(rgb));
}

void ComposeGraphics(const std::vector<BrailleCell>& cells, const GraphicsLayout& layout,
                     int background, int columns, int rows, TerminalPicture& picture) {
  // An identity table: class c of a cell is PC colour c, so both overloads share one drawing loop.
  static const std::vector<TerminalColour> kPcColours = {0, 1, 2,  3,  4,  5,  6,  7,
                                                         8, 9, 10, 11, 12, 13, 14, 15};
  ComposeGraphics(cells, layout, kPcColours, static_cast<TerminalColour>(background), columns, rows,
                  picture);
}

void ComposeGraphics(const std::vector<BrailleCell>& cells, const GraphicsLayout& layout,
                     const std::vector<TerminalColour>& colours, TerminalColour background,
                     int columns, int rows, TerminalPicture& picture) {
  picture.Clear(columns, rows);
  const TerminalColour bg = background;
  for (int r = 0; r < layout.rows; ++r) {
    const int y = layout.top + r;
    if (y < 0 || y >= rows) continue;
    for (int c = 0; c < layout.columns; ++c) {
      const int x = layout.left + c;
      if (x < 0 || x >= columns) continue;
      const BrailleCell& cell = cells[static_cast<std::size_t>(r) * layout.columns + c];
      TerminalCell& out = picture.At(x, y);
      // Only cells within the layout take the background; the margins keep the terminal's own
      // colours.
      out.bg = bg;
      if (cell.dots != 0) {
        out.ch = static_cast<char32_t>(0x2800 + cell.dots);
        // A colour of -1 becomes a huge index, so the bounds test below catches it too.
        const auto index = static_cast<std::size_t>(cell.colour);
        out.fg = index < colours.size() ? colours[index] : kDefaultColour;
      } else {
        // The foreground of a blank is invisible, but Paint compares it; one fixed value keeps
        // unchanged blanks from being rewritten.
        out.fg = bg;
      }
    }
    picture.lastRow = y;
  }
}

// Emits only what differs from the attributes in effect: going from the defaults to colour 14 on 1
// gives ESC [93;44m. fg_, bg_ and blink_ must match the terminal, or a needed change is left out.
void TerminalPainter::SetAttributes(const TerminalCell& cell, std::string& out) {
  if (cell.fg == fg_ && cell.bg == bg_ && cell.blink == blink_) return;
  out += "\x1b[";
  bool first = true;
  auto param = [&](int n) {
    if (!first) out += ';';
    AppendNumber(out, n);
    first = false;
  };
  if (cell.blink != blink_) param(cell.blink ? 5 : 25);
  // 256 and true colours take several parameters after 38 or 48.
  auto colour = [&](TerminalColour c, bool foreground) {
    // The ranges are tested from the highest down, since a true colour also exceeds
    // kIndexedColour. What remains is 0 to 15 or kDefaultColour, which becomes 39 or 49.
    if (c >= kRgbColour) {
      param(foreground ? 38 : 48);
      param(2);
      param(static_cast<int>((c >> 16) & 0xFF));
      param(static_cast<int>((c >> 8) & 0xFF));
      param(static_cast<int>(c & 0xFF));
    } else if (c >= kIndexedColour) {
      param(foreground ? 38 : 48);
      param(5);
      param(static_cast<int>(c - kIndexedColour));
    } else {
      param(foreground ? SgrForeground(static_cast<int>(c)) : SgrBackground(static_cast<int>(c)));
    }
  };
  if (cell.fg != fg_) colour(cell.fg, true);
  if (cell.bg != bg_) colour(cell.bg, false);
  out += 'm';
  fg_ = cell.fg;
  bg_ = cell.bg;
  blink_ = cell.blink;
}

void TerminalPainter::Paint(const TerminalPicture& picture, std::string& out) {
  std::string body;
  if (!valid_ || shown_.columns != picture.columns || shown_.rows != picture.rows) {
    // Clearing in the terminal's own colours leaves exactly the blank cells of a picture. The
    // cursor's visibility is unknown too: it is hidden until the end of the update.
    body += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // The copy and the attributes are reset to match the sequence just queued, so the loop below
    // writes only cells that differ from a default blank.
    shown_.Clear(picture.columns, picture.rows);
    fg_ = bg_ = kDefaultColour;
    blink_ = false;
    cursorShown_ = false;
    cursorColumn_ = cursorRow_ = -1;
    valid_ = true;
  }
  int atColumn = -1, atRow = -1;  // where the terminal's cursor is after the last write
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) {
      const TerminalCell& want = picture.At(x, y);
      TerminalCell& have = shown_.At(x, y);
      if (want == have) continue;
      // Neighbouring changed cells need no move, as writing a character advances the cursor by one
      // column.
      if (atColumn != x || atRow != y) MoveTo(body, x, y);
      SetAttributes(want, body);
      pc::AppendUtf8(body, want.ch);
      have = want;
      atColumn = x + 1;
      atRow = y;
      // After the last column the terminal waits to wrap; only a move says where it is.
      if (atColumn >= picture.columns) atColumn = -1;
    }
  }
  // Copied before the early return, because lastRow can change without any cell changing and
  // ParkRow() depends on it.
  shown_.lastRow = picture.lastRow;
  // Writing cells drags the terminal's cursor along, so a visible cursor must be placed again
  // after any output, even if its own position is unchanged.
  const bool moved =
      picture.cursorVisible &&
      (!body.empty() || cursorColumn_ != picture.cursorColumn || cursorRow_ != picture.cursorRow);
  if (body.empty() && !moved && cursorShown_ == picture.cursorVisible) return;

  out += "\x1b[?2026h";  // terminals that know it show the update at once
  // Hidden while cells are written, so that it is not seen jumping about; it is shown again once
  // it is back in place.
  if (cursorShown_ && !body.empty()) {
    out += "\x1b[?25l";
    cursorShown_ = false;
  }
  out += body;
  if (picture.cursorVisible) {
    if (moved) MoveTo(out, picture.cursorColumn, picture.cursorRow);
    cursorColumn_ = picture.cursorColumn;
    cursorRow_ = picture.cursorRow;
    if (!cursorShown_) out += "\x1b[?25h";
    cursorShown_ = true;
  } else {
    if (cursorShown_) out += "\x1b[?25l";
    cursorShown_ = false;
    // The writes left the hidden cursor somewhere else; -1 forces a move when a later picture
    // shows it.
    if (!body.empty()) cursorColumn_ = cursorRow_ = -1;
  }
  out += "\x1b[?2026l";
}

// With lastRow 4 the cursor goes to terminal row 5, and the line feed takes it to the next line,
// scrolling if that was the bottom row. The painter's record of attributes and cursor is not
// updated, so Invalidate() must precede any further Paint().
void TerminalPainter::Park(std::string& out) const {
  out += "\x1b[0m";
  MoveTo(out, 0, ParkRow() - 1);
  out += "\r\n\x1b[?25h";
}

}  // namespace hosts
