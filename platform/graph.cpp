/*
 * Draws lines, pixels and bitmap text on the machine's CGA or VGA screen, in coordinates relative
 * to a viewport. InitGraph picks a row of the mode table and resets the settings, which live in
 * the runtime's Graphics record; drawing then adds the viewport origin, clips, and writes through
 * a Surface. Rejected arguments leave an error code for GraphResult to collect. Beside the pixels,
 * a list of characters drawn whole at size 1 is updated by text output, ClearViewPort and mode
 * changes.
 */
#include "platform/graph.h"

#include <algorithm>
#include <iterator>

#include "pc/font.h"
#include "platform/line_trace.h"
#include "platform/runtime.h"
#include "platform/service.h"
#include "platform/system.h"

namespace graph {

namespace {

using internal::ModeInfo;

// The loaded mode is a pointer to one of these rows. maxX and maxY are last coordinates, not
// sizes, and the last value is also the starting colour. A row with another video mode needs its
// own branches in Surface, which treats everything but kCga640 as VGA.
constexpr ModeInfo kModes[] = {
    {CGA, CGAHi, pc::VideoMode::kCga640, pc::CgaScreen::kWidth - 1, pc::CgaScreen::kHeight - 1, 1},
    {VGA, VGAHi, pc::VideoMode::kVga640x480, pc::VgaAdapter::kWidth - 1,
     pc::VgaAdapter::kHeight - 1, 15},
};

const ModeInfo* FindMode(std::int16_t driver, std::int16_t mode) {
  for (const ModeInfo& m : kModes) {
    if (m.driver == driver && m.mode == mode) return &m;
  }
  return nullptr;
}

// Separates the two failures of InitGraph: a driver that has a row but not with the requested mode
// gives grInvalidMode, one without a row grInvalidDriver.
bool KnownDriver(std::int16_t driver) {
  return std::any_of(std::begin(kModes), std::end(kModes),
                     [driver](const ModeInfo& m) { return m.driver == driver; });
}

// At this many recorded characters RecordText drops the oldest before adding another, so the list
// stays bounded.
constexpr std::size_t kMaxDrawnText = 4096;

internal::Graphics& State() {
  return platform::Rt().graphics;
}

// The gate for calls that need a graphics mode: without one the program halts here instead of
// following a null pointer. The result refers to the static table, so it stays valid across a mode
// switch.
const ModeInfo& Loaded() {
  if (!State().loaded) sys::Halt(1, "BGI Error: Graphics not initialized (use InitGraph)");
  return *State().loaded;
}

// The settings every mode switch starts with.
void Defaults() {
  // Reads the loaded mode without a check, so callers must set it first.
  const ModeInfo& m = *State().loaded;
  State().viewX1 = State().viewY1 = 0;
  State().viewX2 = m.maxX;
  State().viewY2 = m.maxY;
  State().clip = true;
  State().colour = m.maxColour;
  State().cpX = State().cpY = 0;
  State().textHorizontal = LeftText;
  State().textVertical = TopText;
  State().textSize = 1;
}

// The pixel store of the loaded mode, bound to the attached machine for one operation.
class Surface {
 public:
  // Constructing a Surface runs the check in Loaded, so operations that begin with one need no
  // check of their own.
  Surface() : mode_(Loaded()), machine_(platform::Pc()) {}

  const ModeInfo& Mode() const { return mode_; }

  // Where drawing may land, in screen coordinates.
  internal::ClipBox DrawBox() const {
    // Without clipping the viewport still shifts the origin, but pixels may land anywhere on the
    // screen. SetViewPort accepts only viewports inside the screen, so either box meets the
    // precondition of Set.
    if (State().clip) return {State().viewX1, State().viewY1, State().viewX2, State().viewY2};
    return {0, 0, mode_.maxX, mode_.maxY};
  }
  static bool Inside(const internal::ClipBox& b, std::int64_t x, std::int64_t y) {
    return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
  }

  // Precondition: the pixel lies on the screen.
  void Set(std::int64_t x, std::int64_t y, int colour) {
    if (mode_.video == pc::VideoMode::kCga640) {
      machine_.Cga().Set(static_cast<int>(x), static_cast<int>(y), colour & 1);
    } else {
      machine_.Vga().SetPixel(static_cast<int>(x), static_cast<int>(y),
                              static_cast<std::uint8_t>(colour & 15));
    }
  }
  // Precondition: the span lies on the screen.
  void FillSpan(std::int64_t y, std::int64_t x1, std::int64_t x2, int colour) {
    if (mode_.video == pc::VideoMode::kCga640) {
      machine_.Cga().FillSpan(static_cast<int>(y), static_cast<int>(x1), static_cast<int>(x2),
                              colour);
      return;
    }
    for (std::int64_t x = x1; x <= x2; ++x) Set(x, y, colour);
  }
  int Get(std::int64_t x, std::int64_t y) const {
    if (mode_.video == pc::VideoMode::kCga640) {
      return machine_.Cga().Get(static_cast<int>(x), static_cast<int>(y));
    }
    return machine_.Vga().GetPixel(static_cast<int>(x), static_cast<int>(y));
  }

 private:
  const ModeInfo& mode_;
  pc::Machine& machine_;
};

constexpr int kMaxTextSize = 10;

bool ValidJustify(int value) {
  return value == LeftText || value == CenterText || value == RightText;
}

// Forgets the recorded characters whose cells overlap the rectangle (corners included).
void ForgetText(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  // A recorded cell covers x to x + 7: one at x = 0 is hit by a rectangle starting at column 7,
  // but not by one starting at 8.
  std::erase_if(platform::Pc().DrawnText(), [&](const DrawnChar& c) {
    return c.x <= x2 && c.x + 7 >= x1 && c.y <= y2 && c.y + 7 >= y1;
  });
}

// Records a character drawn whole at (x, y), in place of any that it covers.
void RecordText(std::int64_t x, std::int64_t y, std::uint8_t code) {
  // Keeps recorded cells from overlapping each other, so text redrawn in place replaces its
  // entries instead of piling up.
  ForgetText(x, y, x + 7, y + 7);
  std::vector<DrawnChar>& drawn = platform::Pc().DrawnText();
  if (drawn.size() >= kMaxDrawnText) drawn.erase(drawn.begin());
  drawn.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), code});
}

void DrawText(std::int64_t x, std::int64_t y, std::string_view text) {
  Surface surface;
  const internal::ClipBox box = surface.DrawBox();
  const std::int64_t n = State().textSize;
  // Three characters at size 2 span 48 by 16 pixels, so CenterText moves the box 24 left and 8 up.
  const std::int64_t width = 8 * n * static_cast<std::int64_t>(text.size());
  const std::int64_t height = 8 * n;
  std::int64_t left = State().viewX1 + x;
  std::int64_t top = State().viewY1 + y;
  if (State().textHorizontal == CenterText) left -= width / 2;
  if (State().textHorizontal == RightText) left -= width;
  // The anchor is itself the bottom row: at height 8, top is y - 7 and the last row falls on y.
  // RightText subtracts the full width, so the text ends one pixel left of its anchor.
  if (State().textVertical == BottomText) top -= height - 1;
  if (State().textVertical == CenterText) top -= height / 2;
  if (left > box.x2 || left + width <= box.x1 || top > box.y2 || top + height <= box.y1) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t(&glyph)[8] = pc::kFont8x8[static_cast<std::uint8_t>(text[i])];
    const std::int64_t cellLeft = left + 8 * n * static_cast<std::int64_t>(i);
    // Cells run from left to right, so the first one past the right edge ends the loop, while one
    // wholly left of the box is only skipped.
    if (cellLeft > box.x2) break;
    if (cellLeft + 8 * n <= box.x1) continue;
    const bool whole = cellLeft >= box.x1 && cellLeft + 8 * n - 1 <= box.x2 && top >= box.y1 &&
                       top + 8 * n - 1 <= box.y2;
    // An enlarged or clipped character is not recorded, but it still removes the entries its cell
    // overlaps, because it draws over them.
    if (n == 1 && whole) {
      RecordText(cellLeft, top, static_cast<std::uint8_t>(text[i]));
    } else {
      ForgetText(cellLeft, top, cellLeft + 8 * n - 1, top + 8 * n - 1);
    }
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The highest bit is the leftmost pixel. Clear bits paint nothing, so the background
        // stays; a set bit becomes an n by n block, and at size 3 column 2 covers pixels 6 to 8 of
        // the cell.
        if (!(glyph[row] & (0x80 >> column))) continue;
        for (std::int64_t dy = 0; dy < n; ++dy) {
          for (std::int64_t dx = 0; dx < n; ++dx) {
            const std::int64_t px = cellLeft + column * n + dx;
            const std::int64_t py = top + row * n + dy;
            if (Surface::Inside(box, px, py)) surface.Set(px, py, State().colour);
          }
        }
      }
    }
  }
}

}  // namespace

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*driverPath*/) {
  if (driver == Detect) {
    driver = VGA;
    mode = VGAHi;
  }
  const ModeInfo* info = FindMode(driver, mode);
  if (!info) {
    State().result = KnownDriver(driver) ? grInvalidMode : grInvalidDriver;
    // The caller's driver variable receives the error code as well, and a mode loaded earlier
    // stays in use.
    driver = static_cast<std::int16_t>(State().result);
    return;
  }
  pc::Machine& machine = platform::Pc();
  // The machine has a single text mode; a second InitGraph keeps what the first recorded.
  if (!State().loaded) State().crtMode = pc::VideoMode::kText;
  State().loaded = info;
  machine.SetMode(info->video);
  Defaults();
  platform::Pc().DrawnText().clear();
  State().result = grOk;
}

// Reading the code resets it to grOk, so a caller that needs it twice must keep it. Valid calls
// such as SetViewPort do not clear an earlier error.
int GraphResult() {
  const int result = State().result;
  State().result = grOk;
  return result;
}

int GetMaxX() {
  return Loaded().maxX;
}
int GetMaxY() {
  return Loaded().maxY;
}
int GetMaxColor() {
  return Loaded().maxColour;
}

void RestoreCrtMode() {
  // Called only for its check. The mode stays loaded, so SetGraphMode can return to graphics
  // without another InitGraph.
  Loaded();
  platform::Pc().SetMode(State().crtMode);
  platform::Pc().DrawnText().clear();
}

void SetGraphMode(std::int16_t mode) {
  // The search stays within the loaded driver. A failed one changes neither the screen nor the
  // settings.
  const ModeInfo* info = FindMode(Loaded().driver, mode);
  if (!info) {
    State().result = grInvalidMode;
    return;
  }
  State().loaded = info;
  platform::Pc().SetMode(info->video);
  Defaults();
  platform::Pc().DrawnText().clear();
}

void CloseGraph() {
  // Makes a second call harmless, where Loaded would halt the program.
  if (!State().loaded) return;
  platform::Pc().SetMode(State().crtMode);
  State().loaded = nullptr;
  platform::Pc().DrawnText().clear();
}

void SetViewPort(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool clip) {
  const ModeInfo& m = Loaded();
  // The corners are inclusive, so x1 = x2 is a viewport one pixel wide. A refused call keeps the
  // old viewport and current position.
  if (x1 < 0 || y1 < 0 || x2 > m.maxX || y2 > m.maxY || x1 > x2 || y1 > y2) {
    State().result = grError;
    return;
  }
  State().viewX1 = x1;
  State().viewY1 = y1;
  State().viewX2 = x2;
  State().viewY2 = y2;
  State().clip = clip;
  State().cpX = State().cpY = 0;
}

void ClearViewPort() {
  Surface surface;
  // Clears the whole viewport to colour 0, whether or not clipping is on.
  for (std::int64_t y = State().viewY1; y <= State().viewY2; ++y) {
    surface.FillSpan(y, State().viewX1, State().viewX2, 0);
  }
  ForgetText(State().viewX1, State().viewY1, State().viewX2, State().viewY2);
  State().cpX = State().cpY = 0;
}

void SetColor(int colour) {
  Loaded();
  // Stored as given and reduced only when a pixel is written: on VGA, 17 draws as 1 while GetColor
  // returns 17.
  State().colour = colour;
}
int GetColor() {
  Loaded();
  return State().colour;
}

void MoveTo(std::int32_t x, std::int32_t y) {
  Loaded();
  State().cpX = x;
  State().cpY = y;
}
std::int32_t GetX() {
  Loaded();
  return State().cpX;
}
std::int32_t GetY() {
  Loaded();
  return State().cpY;
}

void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  platform::CountWork();
  Surface surface;
  const int colour = State().colour;
  // The tracer is given the box because the callback sets pixels without testing them.
  internal::TraceLine(std::int64_t{State().viewX1} + x1, std::int64_t{State().viewY1} + y1,
                      std::int64_t{State().viewX1} + x2, std::int64_t{State().viewY1} + y2,
                      surface.DrawBox(),
                      [&](std::int64_t x, std::int64_t y) { surface.Set(x, y, colour); });
}

void PutPixel(std::int32_t x, std::int32_t y, int colour) {
  platform::CountWork();
  Surface surface;
  // Widened before the addition, since x near INT32_MAX plus the viewport origin would overflow 32
  // bits.
  const std::int64_t sx = std::int64_t{State().viewX1} + x;
  const std::int64_t sy = std::int64_t{State().viewY1} + y;
  if (Surface::Inside(surface.DrawBox(), sx, sy)) surface.Set(sx, sy, colour);
}

int GetPixel(std::int32_t x, std::int32_t y) {
  Surface surface;
  const std::int64_t sx = std::int64_t{State().viewX1} + x;
  const std::int64_t sy = std::int64_t{State().viewY1} + y;
  const ModeInfo& m = surface.Mode();
  // Tested against the screen, not the viewport, so pixels outside the viewport can be read too.
  if (sx < 0 || sy < 0 || sx > m.maxX || sy > m.maxY) return 0;
  return surface.Get(sx, sy);
}

void SetTextJustify(int horizontal, int vertical) {
  Loaded();
  // Both values are checked before either is stored, so one bad argument leaves both settings
  // alone.
  if (!ValidJustify(horizontal) || !ValidJustify(vertical)) {
    State().result = grError;
    return;
  }
  State().textHorizontal = horizontal;
  State().textVertical = vertical;
}

void SetTextStyle(int font, int direction, int size) {
  Loaded();
  if (font != DefaultFont || direction != HorizDir || size < 1 || size > kMaxTextSize) {
    State().result = grError;
    return;
  }
  State().textSize = size;
}

void OutText(std::string_view text) {
  DrawText(State().cpX, State().cpY, text);
  // Only left-justified text moves the current position: five characters at size 2 advance it by
  // 80. The clamp keeps the sum within 32 bits.
  if (State().textHorizontal == LeftText) {
    const std::int64_t advance = 8 * std::int64_t{State().textSize} * std::int64_t(text.size());
    State().cpX = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(State().cpX + advance, INT32_MIN, INT32_MAX));
  }
}

void OutTextXY(std::int32_t x, std::int32_t y, std::string_view text) {
  DrawText(x, y, text);
}

const std::vector<DrawnChar>& DrawnText() {
  return platform::Pc().DrawnText();
}

}  // namespace graph
