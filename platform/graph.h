// Graph: the graphics library (the BGI interface the programs use), with its drivers built in.
//
// Coordinates are 32-bit; every drawing operation is relative to the current viewport and
// clipped to it, borders included. A drawing operation while no driver is loaded ends the
// program with "BGI Error: Graphics not initialized (use InitGraph)" and exit code 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace graph {

// Drivers and modes.
inline constexpr std::int16_t CGA = 1;
inline constexpr std::int16_t CGAHi = 4;
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;

// Text settings.
inline constexpr int LeftText = 0;
inline constexpr int BottomText = 0;
inline constexpr int TopText = 2;
inline constexpr int DefaultFont = 0;
inline constexpr int HorizDir = 0;

inline constexpr bool ClipOn = true;

// Loads the driver (built in; the path is accepted and needs no file) and switches to the
// driver's mode: CGA/CGAHi 640 x 200 x 2, VGA/VGAHi 640 x 480 x 16. The screen is cleared to
// colour 0; on the VGA the adapter is left at the mode's register defaults.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// 0 after a successful InitGraph.
int GraphResult();

int GetMaxX();
int GetMaxY();
int GetMaxColor();

// Back to the text mode that was active before InitGraph; the driver stays loaded.
void RestoreCrtMode();
// Graphics again in `mode`: screen cleared, all settings at their defaults (full-screen
// viewport, drawing colour the maximum colour, current position 0, 0).
void SetGraphMode(std::int16_t mode);
// Text mode restored and the driver unloaded.
void CloseGraph();

void SetViewPort(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool clip);
// Fills the viewport with the background colour (0) and moves the current position to 0, 0.
void ClearViewPort();

void SetColor(int colour);
int GetColor();
void MoveTo(std::int32_t x, std::int32_t y);
std::int32_t GetX();
std::int32_t GetY();
// Both end points drawn; what lies outside the viewport is clipped exactly, in time
// proportional to what is visible.
void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void PutPixel(std::int32_t x, std::int32_t y, int colour);
int GetPixel(std::int32_t x, std::int32_t y);

void SetTextJustify(int horizontal, int vertical);
void SetTextStyle(int font, int direction, int size);
// Draws at the current position, which advances by 8 pixels per character.
void OutText(std::string_view text);
// Draws at (x, y); the current position stays.
void OutTextXY(std::int32_t x, std::int32_t y, std::string_view text);

namespace internal {
// Puts the library back into its start state (no driver loaded) for a newly attached machine.
void ResetState();
}  // namespace internal

}  // namespace graph
