// VgaPlanar: a drawing unit for the VGA's 640 x 480, 16-colour planar mode that programs the
// adapter's registers and reads and writes the video memory window at A000h itself, through the
// port and window accesses of platform/ports.h only. It holds no state of its own: the adapter's
// registers are its whole state, shared with the graphics library.
//
// Every operation expects the adapter as the mode switch leaves it (Map Mask 0Fh, write mode 0,
// rotate count 0, Bit Mask FFh) and leaves it so again, except:
//   SetXorWrite, SetCopyWrite  Data Rotate 18h (XOR) or 00h (copy), until the other is called
//   SetPages                   bank offset 0Ah or 00h, extension lock 00h, display start
//   pixel, line and span ops   Set/Reset holds the colour
//   ReadPixel                  Read Map Select 0
//   ShiftBlockRight            Enable Set/Reset 0Fh, Map Mask FFh, Read Map Select FFh (plane 3)
//
// Parameters are 16-bit integers by value. Pixel (x, y) lies in the byte at window offset
// y * 80 + x div 8 of every plane, bit 7 - x mod 8; offsets are computed in 16-bit unsigned
// arithmetic and wrap at 65,536. A colour's low four bits take effect. Block operations take x
// in pixels and use its byte column x div 8, widths in bytes and heights in lines.
//
// No operation clips or checks its arguments; the caller keeps everything on the screen. For
// arguments outside that contract the unit still touches only bytes of the window:
//   - a coordinate is taken as its 16-bit pattern (x = -1 is x = 65,535: byte column 8,191,
//     bit 0); differences of coordinates are taken in 16-bit arithmetic;
//   - DrawHLine and DrawVLine with a length below 1 do nothing (no port access at all);
//   - block operations with a width or a height below 1 do nothing; the vertical scrolls with
//     height 1 and the horizontal scrolls with width 1 only switch the write mode and back.
#pragma once

#include <cstdint>

namespace vga_planar {

// Waits for the start of the next vertical retrace: polls Input Status 1 until the display is
// out of retrace, then until it is in retrace. Writes nothing.
void WaitRetrace();

// Later pixel, line and span operations XOR their colour into the pixels (GC 03h := 18h).
void SetXorWrite();
// Later pixel, line and span operations replace the pixels by their colour (GC 03h := 00h).
void SetCopyWrite();

// Bit 0 of `pages` chooses the page drawn into (window base 0 or 40,960), bit 4 the page shown
// (display start 0 or 40,960). Other bits do not count.
void SetPages(std::int16_t pages);

// Sets pixel (x, y) to `colour` (or XORs it in) with one read-modify-write of its byte.
void PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour);
// The colour index (0 to 15) of pixel (x, y), read plane by plane from 3 down to 0.
std::uint8_t ReadPixel(std::int16_t x, std::int16_t y);

// The straight line from (x1, y1) to (x2, y2), both end points included, drawn from its left
// end point by Bresenham's algorithm on byte offset and bit mask.
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour);
// The pixels (x, y) to (x, y + length - 1).
void DrawVLine(std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t colour);
// The pixels (x, y) to (x + length - 1, y), one read-modify-write per byte touched.
void DrawHLine(std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t colour);

// Latch copies in write mode 1, eight pixels of all planes per byte: the block's contents move
// by one byte column (right, left) or one line (down, up). The edge they move away from keeps
// its old contents; nothing outside the block changes.
void ScrollBlockRight(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
void ScrollBlockLeft(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
void ScrollBlockDown(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
void ScrollBlockUp(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);

// Moves the block's contents one pixel right, plane by plane; the leftmost pixel of each row
// becomes colour 0. Needs the copy function.
void ShiftBlockRight(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);

}  // namespace vga_planar
