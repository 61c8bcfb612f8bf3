// Painting the screen into a terminal: what the painter writes is replayed on a small terminal
// model, which must then show the wanted picture, with as little written as the change needs.
#include "hosts/terminal/terminal_painter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

using hosts::TerminalCell;
using hosts::TerminalPainter;
using hosts::TerminalPicture;

constexpr int kDefault = -1;

// The ANSI colour (0..15, 8..15 the bright ones) that a PC colour is shown in, by name:
// black, blue, green, cyan, red, magenta, brown (ANSI yellow), light grey (ANSI white), then
// the bright versions.
int AnsiOf(int pcColour) {
  constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
                kWhite = 7;
  const int byName[8] = {kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite};
  if (pcColour == hosts::kDefaultColour) return kDefault;
  return byName[pcColour & 7] + (pcColour & 8);
}

// Enough of a terminal to replay the painter's output: cursor positioning, erase display,
// SGR colours and blink, cursor visibility, UTF-8 characters, no autowrap (as the front end
// sets it), CR and LF.
class MiniTerminal {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = kDefault, bg = kDefault;
    bool blink = false;
  };

  MiniTerminal(int columns, int rows) : columns_(columns), rows_(rows) { Erase(); }

  void Feed(const std::string& bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[pos]);
      if (b == 0x1B) {
        pos = Escape(bytes, pos + 1);
      } else if (b == '\r') {
        x_ = 0;
        ++pos;
      } else if (b == '\n') {
        if (y_ + 1 < rows_) {
          ++y_;
        } else {
          cells_.erase(cells_.begin(), cells_.begin() + columns_);
          cells_.resize(cells_.size() + columns_, Cell{U' ', kDefault, bg_, false});
        }
        ++pos;
      } else if (b < 0x20) {
        ADD_FAILURE() << "unexpected control byte " << int(b);
        ++pos;
      } else {
        const char32_t u = pc::DecodeUtf8(bytes, pos);
        Mutable(x_, y_) = Cell{u, fg_, bg_, blink_};
        ++written_;
        if (x_ + 1 < columns_) ++x_;
      }
    }
  }

  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y) * columns_ + x]; }
  int CursorX() const { return x_; }
  int CursorY() const { return y_; }
  bool CursorVisible() const { return cursorVisible_; }
  int Written() const { return written_; }  // characters written so far
  int Fg() const { return fg_; }
  int Bg() const { return bg_; }

  // The cell is shown as `want`, colours by their ANSI names.
  bool Shows(int x, int y, const TerminalCell& want) const {
    const Cell& c = At(x, y);
    return c.ch == want.ch && c.fg == AnsiOf(want.fg) && c.bg == AnsiOf(want.bg) &&
           c.blink == want.blink;
  }

 private:
  Cell& Mutable(int x, int y) { return cells_[static_cast<std::size_t>(y) * columns_ + x]; }
  void Erase() {
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{U' ', kDefault, bg_, false});
  }

  std::size_t Escape(const std::string& bytes, std::size_t pos) {
    if (pos >= bytes.size() || bytes[pos] != '[') {
      ADD_FAILURE() << "unexpected escape";
      return pos;
    }
    ++pos;
    bool privateMode = false;
    if (pos < bytes.size() && bytes[pos] == '?') {
      privateMode = true;
      ++pos;
    }
    std::vector<int> params;
    int n = -1;
    while (pos < bytes.size() && ((bytes[pos] >= '0' && bytes[pos] <= '9') || bytes[pos] == ';')) {
      if (bytes[pos] == ';') {
        params.push_back(n);
        n = -1;
      } else {
        n = (n < 0 ? 0 : n * 10) + (bytes[pos] - '0');
      }
      ++pos;
    }
    params.push_back(n);
    if (pos >= bytes.size()) {
      ADD_FAILURE() << "sequence cut short";
      return pos;
    }
    const char final = bytes[pos++];
    auto param = [&](std::size_t i, int fallback) {
      return i < params.size() && params[i] >= 0 ? params[i] : fallback;
    };
    if (privateMode) {
      if (params[0] == 25) cursorVisible_ = final == 'h';
      return pos;
    }
    switch (final) {
      case 'H':
        y_ = std::min(param(0, 1), rows_) - 1;
        x_ = std::min(param(1, 1), columns_) - 1;
        break;
      case 'J':
        EXPECT_EQ(param(0, 0), 2);
        Erase();  // in the current background, as terminals do
        break;
      case 'm':
        for (std::size_t i = 0; i < params.size(); ++i) {
          const int p = param(i, 0);
          if (p == 0) {
            fg_ = bg_ = kDefault;
            blink_ = false;
          } else if (p == 5) {
            blink_ = true;
          } else if (p == 25) {
            blink_ = false;
          } else if (p >= 30 && p <= 37) {
            fg_ = p - 30;
          } else if (p >= 90 && p <= 97) {
            fg_ = p - 90 + 8;
          } else if (p == 39) {
            fg_ = kDefault;
          } else if (p >= 40 && p <= 47) {
            bg_ = p - 40;
          } else if (p >= 100 && p <= 107) {
            bg_ = p - 100 + 8;
          } else if (p == 49) {
            bg_ = kDefault;
          } else {
            ADD_FAILURE() << "unexpected SGR " << p;
          }
        }
        break;
      default:
        ADD_FAILURE() << "unexpected final byte " << final;
    }
    return pos;
  }

  int columns_, rows_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0;
  int fg_ = kDefault, bg_ = kDefault;
  bool blink_ = false;
  bool cursorVisible_ = true;
  int written_ = 0;
};

void ExpectShows(const MiniTerminal& term, const TerminalPicture& picture) {
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) {
      ASSERT_TRUE(term.Shows(x, y, picture.At(x, y))) << "cell " << x << "," << y;
    }
  }
  EXPECT_EQ(term.CursorVisible(), picture.cursorVisible);
  if (picture.cursorVisible) {
    EXPECT_EQ(term.CursorX(), picture.cursorColumn);
    EXPECT_EQ(term.CursorY(), picture.cursorRow);
  }
}

void PutText(pc::TextScreen& s, int x, int y, const std::string& text, std::uint8_t attr) {
  s.SetCursor(x, y);
  for (const char c : text) s.Put(static_cast<std::uint8_t>(c), attr);
}

class Painter : public ::testing::Test {
 protected:
  // Paints `picture` and replays it; returns what was written.
  std::string Paint(const TerminalPicture& wanted) {
    std::string out;
    painter.Paint(wanted, out);
    term.Feed(out);
    return out;
  }
  TerminalPainter painter;
  MiniTerminal term{100, 40};
  pc::TextScreen text;
  TerminalPicture picture;
};

TEST(Sgr, PcColoursMapToTheAnsiColoursOfTheSameName) {
  // PC order: blue, green, red in bits 0..2; ANSI: red, green, blue; bit 3 the bright set.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int background[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                              100, 104, 102, 106, 101, 105, 103, 107};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(hosts::SgrForeground(c), foreground[c]) << c;
    EXPECT_EQ(hosts::SgrBackground(c), background[c]) << c;
  }
  EXPECT_EQ(hosts::SgrForeground(hosts::kDefaultColour), 39);
  EXPECT_EQ(hosts::SgrBackground(hosts::kDefaultColour), 49);
}

TEST_F(Painter, TextScreenAppearsWithCharactersColoursAndCursor) {
  // Given a text screen with German text in code page 437, colours and a blinking cell,
  text.Clear(0x07);
  PutText(text, 0, 0,
          "Gr\x94\xe1"
          "e \x81"
          "ber",
          0x1E);                               // "Größe über" in yellow on blue
  PutText(text, 10, 5, "\xc9\xcd\xbb", 0x4F);  // box corners, white on red
  text.At(79, 24) = {'*', 0x8A};               // blinking light green, last cell
  text.SetCursor(12, 7);
  // when composed for a larger terminal and painted,
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  // then every cell shows its Unicode character in its colours, the cursor where the text
  // screen has it, and the cells beyond the 80 x 25 screen in the terminal's own colours.
  EXPECT_EQ(term.At(2, 0).ch, U'ö');
  EXPECT_EQ(term.At(3, 0).ch, U'ß');
  EXPECT_EQ(term.At(6, 0).ch, U'ü');
  EXPECT_EQ(term.At(0, 0).fg, 11);  // bright yellow
  EXPECT_EQ(term.At(0, 0).bg, 4);   // blue
  EXPECT_EQ(term.At(10, 5).ch, U'╔');
  EXPECT_EQ(term.At(11, 5).ch, U'═');
  EXPECT_EQ(term.At(10, 5).bg, 1);  // red
  EXPECT_TRUE(term.At(79, 24).blink);
  EXPECT_EQ(term.At(79, 24).fg, 10);
  EXPECT_EQ(term.At(40, 12).bg, 0);  // the screen's black
  EXPECT_EQ(term.At(80, 0).bg, kDefault);
  EXPECT_EQ(term.At(0, 25).bg, kDefault);
  ExpectShows(term, picture);
  EXPECT_EQ(term.CursorX(), 12);
  EXPECT_EQ(term.CursorY(), 7);
}

TEST_F(Painter, UnchangedScreenWritesNothing) {
  PutText(text, 3, 3, "Eingabe:", 0x0F);
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  EXPECT_EQ(Paint(picture), "");
  hosts::ComposeText(text, 100, 40, picture);
  EXPECT_EQ(Paint(picture), "");
}

TEST_F(Painter, ChangedCellsAloneAreWritten) {
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  const int before = term.Written();
  // One character changes: one character is written.
  PutText(text, 40, 10, "x", 0x07);
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  EXPECT_EQ(term.Written() - before, 1);
  ExpectShows(term, picture);
  // Only an attribute changes: that cell is written again.
  text.At(5, 5).attr = 0x70;
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  EXPECT_EQ(term.Written() - before, 2);
  ExpectShows(term, picture);
  // Only the cursor moves: no character is written, the cursor follows.
  text.SetCursor(70, 20);
  hosts::ComposeText(text, 100, 40, picture);
  const std::string out = Paint(picture);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(term.Written() - before, 2);
  ExpectShows(term, picture);
}

TEST_F(Painter, WholeUpdateIsOneSynchronisedWriteWithTheCursorHidden) {
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  PutText(text, 0, 0, "abc", 0x07);
  hosts::ComposeText(text, 100, 40, picture);
  const std::string out = Paint(picture);
  // The cursor is hidden while cells change and shown at its place at the end.
  const std::size_t hide = out.find("\x1b[?25l");
  const std::size_t first = out.find('a');
  const std::size_t show = out.rfind("\x1b[?25h");
  ASSERT_NE(hide, std::string::npos);
  ASSERT_NE(show, std::string::npos);
  EXPECT_LT(hide, first);
  EXPECT_GT(show, out.find('c'));
  EXPECT_EQ(out.find("\x1b[?2026h"), 0u);
  EXPECT_EQ(out.rfind("\x1b[?2026l"), out.size() - 8);
}

TEST_F(Painter, AnySequenceOfScreensEndsShowingTheLastOne) {
  // Given random changes to the text screen, switches to graphics and back, and size changes,
  // when each state is painted, then the terminal shows exactly it every time.
  std::mt19937 random(25u);
  std::vector<hosts::BrailleCell> cells;
  int columns = 100, rows = 40;
  for (int step = 0; step < 300; ++step) {
    const auto what = random() % 20;
    if (what == 0) {
      // The terminal is resized: the painter starts afresh.
      columns = 60 + static_cast<int>(random() % 41);
      rows = 20 + static_cast<int>(random() % 21);
      term = MiniTerminal(100, 40);  // cells past the new size are never looked at
      painter.Invalidate();
    }
    if (what < 4) {
      const hosts::GraphicsLayout layout = hosts::FitGraphics(columns, rows);
      cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, {});
      for (auto& c : cells) {
        if (random() % 3 == 0) {
          c.dots = static_cast<std::uint8_t>(1 + random() % 255);
          c.colour = static_cast<std::int16_t>(random() % 16);
        }
      }
      hosts::ComposeGraphics(cells, layout, static_cast<int>(random() % 2), columns, rows, picture);
    } else {
      for (int i = static_cast<int>(random() % 30); i > 0; --i) {
        pc::TextCell& cell =
            text.At(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
        cell.ch = static_cast<std::uint8_t>(random() % 256);
        cell.attr = static_cast<std::uint8_t>(random() % 256);
      }
      text.SetCursor(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
      hosts::ComposeText(text, columns, rows, picture);
    }
    Paint(picture);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        ASSERT_TRUE(term.Shows(x, y, picture.At(x, y)))
            << "step " << step << " cell " << x << "," << y;
      }
    }
    ASSERT_EQ(term.CursorVisible(), picture.cursorVisible) << step;
    if (picture.cursorVisible) {
      ASSERT_EQ(term.CursorX(), picture.cursorColumn) << step;
      ASSERT_EQ(term.CursorY(), picture.cursorRow) << step;
    }
  }
}

TEST_F(Painter, GraphicsShowBrailleInTheCellColoursWithoutCursor) {
  const hosts::GraphicsLayout layout{10, 2, 3, 2, 6, 8};
  std::vector<hosts::BrailleCell> cells(6);
  cells[0] = {0x09, 15};  // dots 1 and 4, white
  cells[4] = {0xFF, 12};  // all dots, light red
  hosts::ComposeGraphics(cells, layout, 0, 100, 40, picture);
  Paint(picture);
  EXPECT_EQ(term.At(10, 2).ch, U'\u2809');
  EXPECT_EQ(term.At(10, 2).fg, 15);
  EXPECT_EQ(term.At(10, 2).bg, 0);
  EXPECT_EQ(term.At(11, 3).ch, U'\u28FF');
  EXPECT_EQ(term.At(11, 3).fg, 9);  // light red is ANSI bright red
  EXPECT_EQ(term.At(11, 2).ch, U' ');
  EXPECT_EQ(term.At(11, 2).bg, 0);        // inside the picture: its background
  EXPECT_EQ(term.At(9, 2).bg, kDefault);  // outside: the terminal's own
  EXPECT_EQ(term.At(13, 3).bg, kDefault);
  EXPECT_FALSE(term.CursorVisible());
  EXPECT_EQ(picture.lastRow, 3);
}

TEST(ComposeText, SmallTerminalShowsThePartWithTheCursor) {
  // Given the text screen with each cell marked by its position,
  pc::TextScreen text;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      text.At(x, y).ch = static_cast<std::uint8_t>('A' + (x + y) % 26);
    }
  }
  struct Case {
    int columns, rows;  // terminal
    int cursorX, cursorY;
    int firstX, firstY;  // text cell shown in the terminal's top left cell
  };
  const Case cases[] = {
      {80, 25, 79, 24, 0, 0},   {100, 40, 50, 20, 0, 0},  {40, 10, 0, 0, 0, 0},
      {40, 10, 70, 20, 31, 11}, {40, 10, 79, 24, 40, 15}, {40, 10, 39, 9, 0, 0},
      {79, 24, 79, 24, 1, 1},
  };
  for (const Case& c : cases) {
    text.SetCursor(c.cursorX, c.cursorY);
    TerminalPicture picture;
    hosts::ComposeText(text, c.columns, c.rows, picture);
    // when composed for the terminal, then the view holds the cursor and shows the screen from
    // the expected corner.
    const int shownX = std::min(c.columns, 80), shownY = std::min(c.rows, 25);
    for (int y = 0; y < shownY; ++y) {
      for (int x = 0; x < shownX; ++x) {
        ASSERT_EQ(picture.At(x, y).ch,
                  static_cast<char32_t>('A' + (c.firstX + x + c.firstY + y) % 26))
            << c.columns << "x" << c.rows << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(picture.cursorColumn, c.cursorX - c.firstX);
    EXPECT_EQ(picture.cursorRow, c.cursorY - c.firstY);
  }
}

TEST(ComposeText, LastRowIsTheLowestWithTextBackgroundOrCursor) {
  struct Case {
    int textRow;      // a row with a character, -1 for none
    int colouredRow;  // a row with a blank of non-black background, -1 for none
    int cursorRow;
    int expectedLast;
  };
  const Case cases[] = {
      {-1, -1, 0, 0}, {5, -1, 2, 5}, {2, -1, 9, 9}, {-1, 12, 0, 12}, {3, 20, 1, 20},
  };
  for (const Case& c : cases) {
    pc::TextScreen text;
    if (c.textRow >= 0) text.At(4, c.textRow).ch = 'x';
    if (c.colouredRow >= 0) text.At(0, c.colouredRow).attr = 0x17;
    text.SetCursor(0, c.cursorRow);
    TerminalPicture picture;
    hosts::ComposeText(text, 100, 40, picture);
    EXPECT_EQ(picture.lastRow, c.expectedLast) << c.textRow << "," << c.colouredRow;
  }
}

// The characters of row `row` of `picture`, trailing blanks left out, as UTF-8.
std::string RowText(const TerminalPicture& picture, int row) {
  std::string line;
  for (int x = 0; x < picture.columns; ++x) pc::AppendUtf8(line, picture.At(x, row).ch);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(ComposeTooSmall, NoticeOfBothSizesIsWrappedIntoTheTerminal) {
  struct Case {
    int columns, rows;
    std::vector<std::string> lines;  // the rows from the top; every row below them is blank
  };
  const Case cases[] = {
      {60,
       20,
       {"This terminal has 60 × 20 cells; the screen needs 80 × 25.",
        "It shows again once the terminal is that large."}},
      {79,
       40,
       {"This terminal has 79 × 40 cells; the screen needs 80 × 25. It shows again once",
        "the terminal is that large."}},
      // Too few rows for all of it: as much as fits.
      {24, 3, {"This terminal has 24 × 3", "cells; the screen needs", "80 × 25. It shows again"}},
      // Words wider than the terminal are cut at its edge.
      {4, 3, {"This", "term", "has"}},
  };
  for (const Case& c : cases) {
    // Given a terminal too small for the text screen, when the notice is composed for it,
    TerminalPicture picture;
    hosts::ComposeTooSmall(c.columns, c.rows, picture);
    // then it fills the terminal's grid with the notice's words, without a cursor.
    ASSERT_EQ(picture.columns, c.columns);
    ASSERT_EQ(picture.rows, c.rows);
    for (int y = 0; y < c.rows; ++y) {
      const std::string expected = y < static_cast<int>(c.lines.size()) ? c.lines[y] : "";
      EXPECT_EQ(RowText(picture, y), expected) << c.columns << "x" << c.rows << " row " << y;
    }
    EXPECT_FALSE(picture.cursorVisible);
    EXPECT_EQ(picture.lastRow, static_cast<int>(c.lines.size()) - 1);
  }
}

TEST_F(Painter, ParkLeavesTheCursorVisibleBelowTheLastRowInPlainAttributes) {
  PutText(text, 0, 5, "Seite 2", 0x1F);
  text.SetCursor(0, 2);
  hosts::ComposeText(text, 100, 40, picture);
  Paint(picture);
  EXPECT_EQ(painter.ParkRow(), 6);
  std::string out;
  painter.Park(out);
  term.Feed(out);
  EXPECT_EQ(term.CursorY(), 6);  // the line below row 5
  EXPECT_EQ(term.CursorX(), 0);
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.Fg(), kDefault);
  EXPECT_EQ(term.Bg(), kDefault);
  EXPECT_EQ(term.At(0, 5).ch, U'S');  // the screen stays
}

TEST(TerminalColours, TrueAnd256ColoursAreWrittenAsTheirSgrForms) {
  // Given cells in a true colour and a 256-colour palette entry on a true-colour background.
  const hosts::GraphicsLayout layout{0, 0, 2, 1, 4, 4};
  std::vector<hosts::BrailleCell> cells = {{0xFF, 0}, {0x01, 1}};
  const std::vector<hosts::TerminalColour> colours = {
      hosts::TerminalColourOf(pc::MakeRgb(200, 16, 0), hosts::ColourDepth::kTrue),
      hosts::TerminalColourOf(pc::MakeRgb(255, 0, 0), hosts::ColourDepth::k256)};
  TerminalPicture picture;
  hosts::ComposeGraphics(cells, layout, colours,
                         hosts::TerminalColourOf(pc::MakeRgb(0, 0, 40), hosts::ColourDepth::kTrue),
                         4, 2, picture);
  TerminalPainter painter;
  std::string out;
  painter.Paint(picture, out);
  // Then the painter selects them with 38;2 / 48;2 and 38;5.
  EXPECT_NE(out.find("38;2;200;16;0"), std::string::npos) << out;
  EXPECT_NE(out.find("48;2;0;0;40"), std::string::npos) << out;
  EXPECT_NE(out.find("38;5;196"), std::string::npos) << out;
  // And with 16 colours the nearest PC colour: bright red is 12.
  EXPECT_EQ(hosts::TerminalColourOf(pc::MakeRgb(250, 80, 80), hosts::ColourDepth::k16), 12u);
}

}  // namespace
