#include "platform/crt.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "pc/cp437.h"
#include "pc/font.h"
#include "platform/runtime.h"

namespace crt {

namespace {

internal::Console& State() {
  return platform::Rt().console;
}

// Draws character `ch` into the graphics screen's teletype cell, as the video BIOS does; with
// `controls` CR, LF, BS and BEL act instead of showing their glyphs.
void PutGraphicsChar(pc::Machine& m, std::uint8_t ch, bool controls) {
  const bool vga = m.Mode() == pc::VideoMode::kVga640x480;
  const int cellHeight = vga ? 16 : 8;
  const int rows = vga ? 30 : 25;
  auto lineFeed = [&] {
    if (m.ttyRow < rows - 1) {
      ++m.ttyRow;
      return;
    }
    // Scroll the graphics screen up by one character row.
    const int height = vga ? pc::VgaAdapter::kHeight : pc::CgaScreen::kHeight;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int src = y + cellHeight;
        if (vga) {
          m.Vga().SetPixel(x, y, src < height ? m.Vga().GetPixel(x, src) : 0);
        } else {
          m.Cga().Set(x, y, src < height ? m.Cga().Get(x, src) : 0);
        }
      }
    }
  };
  switch (controls ? ch : 0) {
    case '\r':
      m.ttyColumn = 0;
      return;
    case '\n':
      lineFeed();
      return;
    case 8:
      if (m.ttyColumn > 0) --m.ttyColumn;
      return;
    case 7:
      return;
    default:
      break;
  }
  for (int gy = 0; gy < cellHeight; ++gy) {
    const std::uint8_t bits = vga ? pc::kFont8x16[ch][gy] : pc::kFont8x8[ch][gy];
    for (int gx = 0; gx < 8; ++gx) {
      const int x = m.ttyColumn * 8 + gx;
      const int y = m.ttyRow * cellHeight + gy;
      const bool on = bits & (0x80 >> gx);
      if (vga) {
        m.Vga().SetPixel(x, y, on ? 15 : 0);
      } else {
        m.Cga().Set(x, y, on ? 1 : 0);
      }
    }
  }
  if (++m.ttyColumn == 80) {
    m.ttyColumn = 0;
    lineFeed();
  }
}

void PutChar(std::uint8_t ch) {
  pc::Machine& m = platform::Pc();
  if (m.Mode() == pc::VideoMode::kText) {
    m.Text().Put(ch, State().textAttr);
  } else {
    PutGraphicsChar(m, ch, true);
  }
}

// The echo of a character kept in an input line: always its glyph, one cell per character, so
// that Backspace takes back exactly what it shows.
void EchoChar(std::uint8_t ch) {
  pc::Machine& m = platform::Pc();
  if (m.Mode() == pc::VideoMode::kText) {
    m.Text().PutGlyph(ch, State().textAttr);
  } else {
    PutGraphicsChar(m, ch, false);
  }
}

// Takes back the echo of the last character of an input line: the cell before the cursor is
// blanked and the cursor moves onto it, to the end of the row above when the line has wrapped,
// so that the screen always shows the line as it will be read.
void UnechoChar() {
  pc::Machine& m = platform::Pc();
  const bool text = m.Mode() == pc::VideoMode::kText;
  int x = text ? m.Text().CursorX() : m.ttyColumn;
  int y = text ? m.Text().CursorY() : m.ttyRow;
  if (x > 0) {
    --x;
  } else if (y > 0) {
    x = pc::TextScreen::kColumns - 1;
    --y;
  } else {
    return;
  }
  // The blank's own advance stays within the screen (at most to the start of row y + 1), so
  // it never scrolls.
  if (text) {
    m.Text().SetCursor(x, y);
    m.Text().PutGlyph(' ', State().textAttr);
    m.Text().SetCursor(x, y);
  } else {
    m.ttyColumn = x;
    m.ttyRow = y;
    PutGraphicsChar(m, ' ', false);
    m.ttyColumn = x;
    m.ttyRow = y;
  }
}

// The code of a character held in a char.
unsigned Code(char c) {
  return static_cast<unsigned char>(c);
}

void PutCp437(std::string_view cp437) {
  for (char c : cp437) PutChar(static_cast<std::uint8_t>(c));
}

}  // namespace

void ClrScr() {
  platform::Pc().Text().Clear(State().textAttr);
}

void GotoXY(int x, int y) {
  if (x < 1 || x > pc::TextScreen::kColumns || y < 1 || y > pc::TextScreen::kRows) return;
  platform::Pc().Text().SetCursor(x - 1, y - 1);
}

int WhereX() {
  return platform::Pc().Text().CursorX() + 1;
}
int WhereY() {
  return platform::Pc().Text().CursorY() + 1;
}

void DelLine() {
  pc::TextScreen& t = platform::Pc().Text();
  t.DeleteRow(t.CursorY(), State().textAttr);
}

std::uint8_t& TextAttr() {
  return State().textAttr;
}

std::uint8_t ReadKey() {
  std::optional<std::uint8_t>& pendingScan = State().pendingScan;
  if (pendingScan) {
    const std::uint8_t scan = *pendingScan;
    pendingScan.reset();
    return scan;
  }
  pc::Machine& m = platform::Pc();
  while (m.Keys().Empty()) m.GetHost().WaitInput(m, pc::InputWait::kBlocking);
  const pc::KeyStroke key = m.Keys().Pop();
  if (key.IsExtended()) pendingScan = key.scan;
  return key.code;
}

bool KeyPressed() {
  if (State().pendingScan) return true;
  pc::Machine& m = platform::Pc();
  m.GetHost().WaitInput(m, pc::InputWait::kPoll);
  return !m.Keys().Empty();
}

void Write(std::string_view text) {
  PutCp437(pc::Utf8ToCp437(text));
}

void Write(long long number) {
  PutCp437(std::to_string(number));
}

void WriteLn() {
  PutCp437("\r\n");
}

void WriteLn(std::string_view text) {
  Write(text);
  WriteLn();
}

void ReadLine(char (&line)[kLineCapacity + 1], int& length) {
  length = 0;
  for (;;) {
    const std::uint8_t c = ReadKey();
    if (c == 0) {
      ReadKey();  // the scan code of an extended key: no meaning in line input
    } else if (c == '\r') {
      PutCp437("\r\n");
      break;
    } else if (c == 8) {
      if (length > 0) {
        --length;
        UnechoChar();
      }
    } else if (length < kLineCapacity) {
      // Control codes stay in the line too: a number's run ends at any code up to 32.
      line[length++] = static_cast<char>(c);
      EchoChar(c);
    }
  }
  line[length] = '\0';
}

bool ParseReal(std::string_view token, double& value) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i > start;
  };
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != token.size()) return false;
  // The token is plain decimal now; strtod rounds it correctly in the "C" number format.
  const std::string text(token);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE && std::fabs(v) > 1.0) return false;  // beyond the range of a real
  value = std::fabs(v) < DBL_MIN ? 0.0 : v;
  return true;
}

sys::Real ReadReal(sys::CodeLocation where) {
  char line[kLineCapacity + 1];
  int length = 0;
  int pos = 0;
  do {
    ReadLine(line, length);
    pos = 0;
    while (pos < length && Code(line[pos]) <= 32) ++pos;
  } while (pos == length);
  int end = pos;
  while (end < length && Code(line[end]) > 32) ++end;
  constexpr int kMaxNumberLength = 64;
  const int count = std::min(end - pos, kMaxNumberLength);
  double value = 0;
  if (!ParseReal(std::string_view(line + pos, static_cast<std::size_t>(count)), value)) {
    sys::RunError(sys::kInvalidNumericFormat, where);
  }
  return value;  // the rest of the line is discarded
}

}  // namespace crt
