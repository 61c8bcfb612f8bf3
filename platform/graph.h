// Graph: the graphics library (the BGI interface the programs use), with its drivers built in.
//
// Coordinates are 32-bit; every drawing operation is relative to the current viewport and
// clipped to it, borders included (with clipping off, to the screen). Any operation except
// InitGraph, GraphResult and CloseGraph while no driver is loaded ends the program with
// "BGI Error: Graphics not initialized (use InitGraph)" and exit code 1.
//
// Lines are rasterised by the midpoint (Bresenham) rule: along the major axis (x when
// |dx| >= |dy|, else y) every coordinate from one end point to the other gets exactly one
// pixel, the one nearest to the ideal line, measured from the end point with the smaller major
// coordinate; a minor coordinate exactly halfway between two pixels is rounded towards the
// other end point. The start is chosen by geometry, so Line(A, B) and Line(B, A) set the same
// pixels, and both end points are always drawn.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace graph {

// Drivers and modes. Detect picks the best built-in driver (VGA, VGAHi).
inline constexpr std::int16_t Detect = 0;
inline constexpr std::int16_t CGA = 1;
inline constexpr std::int16_t CGAHi = 4;
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;

// GraphResult codes.
inline constexpr int grOk = 0;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grInvalidMode = -10;
inline constexpr int grError = -11;

// Text settings.
inline constexpr int LeftText = 0;
inline constexpr int CenterText = 1;
inline constexpr int RightText = 2;
inline constexpr int BottomText = 0;
inline constexpr int TopText = 2;
inline constexpr int DefaultFont = 0;
inline constexpr int HorizDir = 0;

inline constexpr bool ClipOn = true;
inline constexpr bool ClipOff = false;

// Loads the driver (built in; the path is accepted and needs no file) and switches to the
// driver's mode: CGA/CGAHi 640 x 200 x 2, VGA/VGAHi 640 x 480 x 16. The screen is cleared to
// colour 0; on the VGA the adapter is left at the mode's register defaults. Every setting
// starts at its default: full-screen viewport with clipping, drawing colour the maximum colour,
// current position 0, 0, text left/top in the built-in font at size 1. With Detect, `driver`
// and `mode` receive VGA and VGAHi. Any other driver (grInvalidDriver) or mode (grInvalidMode)
// loads nothing, leaves the screen as it is and sets `driver` to the (negative) result.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// The result of the last operation that reports one (0 after a successful InitGraph); reading
// it resets it to grOk.
int GraphResult();

int GetMaxX();
int GetMaxY();
int GetMaxColor();

// Back to the text mode that was active before InitGraph; the driver stays loaded.
void RestoreCrtMode();
// Graphics again in `mode`: screen cleared, all settings at their defaults (full-screen
// viewport, drawing colour the maximum colour, current position 0, 0). A mode the loaded
// driver lacks sets grInvalidMode and changes nothing.
void SetGraphMode(std::int16_t mode);
// Text mode restored and the driver unloaded; without a loaded driver it does nothing.
void CloseGraph();

// A rectangle of the screen, corners included. One outside the screen or with x1 > x2 or
// y1 > y2 sets grError and changes nothing. The current position moves to 0, 0.
void SetViewPort(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool clip);
// Fills the viewport with the background colour (0) and moves the current position to 0, 0.
void ClearViewPort();

// Colours: the CGA draws colour & 1, the VGA colour & 15; GetColor returns what was set.
void SetColor(int colour);
int GetColor();
void MoveTo(std::int32_t x, std::int32_t y);
std::int32_t GetX();
std::int32_t GetY();
// Both end points drawn; what lies outside the viewport is clipped exactly, in time
// proportional to what is visible. The current position stays.
void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void PutPixel(std::int32_t x, std::int32_t y, int colour);
// The colour of a screen pixel (viewport-relative, not clipped to the viewport); 0 off screen.
int GetPixel(std::int32_t x, std::int32_t y);

// Horizontal LeftText, CenterText or RightText; vertical BottomText, CenterText or TopText.
// Other values set grError and change nothing.
void SetTextJustify(int horizontal, int vertical);
// Only the built-in 8 x 8 font, horizontally; size n from 1 to 10 scales every glyph pixel to n x
// n. Other values set grError and change nothing.
void SetTextStyle(int font, int direction, int size);
// Draws at the current position; with left justification the position then advances by the
// text's width (8 pixels per character at size 1).
void OutText(std::string_view text);
// Draws at (x, y); the current position stays. Texts are bytes of code page 437. The point
// is placed by the justification: left/bottom puts the text's bottom-left pixel at (x, y)
// (glyph rows y - 7 to y), left/top its top-left pixel. Only the glyphs' set pixels are drawn,
// in the drawing colour, each clipped to the viewport.
void OutTextXY(std::int32_t x, std::int32_t y, std::string_view text);

// The characters that OutText and OutTextXY drew whole (pc::DrawnChar), kept with the machine
// for the front ends.
using DrawnChar = pc::DrawnChar;
const std::vector<DrawnChar>& DrawnText();

namespace internal {
// One built-in driver mode.
struct ModeInfo {
  std::int16_t driver;
  std::int16_t mode;
  pc::VideoMode video;
  int maxX, maxY, maxColour;
};

// Everything the library remembers between calls (held by the platform's Runtime).
struct Graphics {
  const ModeInfo* loaded = nullptr;  // the driver and mode in use; null: no driver loaded
  pc::VideoMode crtMode = pc::VideoMode::kText;  // the text mode RestoreCrtMode returns to
  int result = grOk;
  // Viewport in screen coordinates, corners included.
  std::int32_t viewX1 = 0, viewY1 = 0, viewX2 = 0, viewY2 = 0;
  bool clip = true;
  int colour = 0;
  std::int32_t cpX = 0, cpY = 0;  // current position, viewport-relative
  int textHorizontal = LeftText, textVertical = TopText;
  int textSize = 1;
};
}  // namespace internal

}  // namespace graph
