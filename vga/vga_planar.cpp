/*
 * Draws pixels and lines, and moves blocks, in 16-colour planar video memory through the VGA
 * registers. The drawing routines bracket their work with BeginSolid and EndSolid: Set/Reset
 * supplies the colour, the Bit Mask picks pixels, and a read before each write fills the latches
 * that preserve the rest. Scrolling copies whole bytes in write mode 1, while ShiftBlockRight
 * passes data through the processor one plane at a time. The registers are shared state, so
 * routines rely on write mode 0 and a full Map Mask on entry. Nothing clips; offsets wrap at 16
 * bits.
 */
#include "vga/vga_planar.h"

#include "platform/ports.h"

namespace vga_planar {

namespace {

using ports::kBankOffset;
using ports::kBitMask;
using ports::kCrtcIndex;
using ports::kDataRotate;
using ports::kEnableSetReset;
using ports::kExtensionLock;
using ports::kGcData;
using ports::kGcIndex;
using ports::kGraphicsMode;
using ports::kInputStatus1;
using ports::kMapMask;
using ports::kReadMapSelect;
using ports::kSeqData;
using ports::kSeqIndex;
using ports::kSetReset;
using ports::kStartHigh;
using ports::kStartLow;
using ports::kUnlocked;
using ports::kVerticalRetrace;

// 80 bytes of 8 pixels make a row of 640 pixels.
constexpr int kBytesPerLine = 80;

// The byte written by a read-modify-write under Set/Reset, where it plays no part.
constexpr std::uint8_t kAnyByte = 0x08;

// One 16-bit output: the index to the index port, the value to the data port after it.
void SetRegister(std::uint16_t indexPort, std::uint8_t index, std::uint8_t value) {
  // The index travels in the low byte: index 0x08 with value 0xFF goes out as 0xFF08.
  ports::OutWord(indexPort, static_cast<std::uint16_t>(index | (value << 8)));
}

std::uint8_t Low8(std::int16_t value) {
  return static_cast<std::uint8_t>(value);
}

// Window offset of the byte holding pixel (x, y), in 16-bit arithmetic.
std::uint16_t PixelOffset(std::int16_t x, std::int16_t y) {
  // Pixel (10, 2) gives 2 * 80 + 1 = 161.
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(y) * kBytesPerLine +
                                    (static_cast<std::uint16_t>(x) >> 3));
}

// The leftmost pixel of a byte is its top bit: x = 10 gives 0x80 >> 2 = 0x20.
std::uint8_t PixelMask(std::int16_t x) {
  return static_cast<std::uint8_t>(0x80u >> (static_cast<std::uint16_t>(x) & 7u));
}

// Window offset of byte column `column` in row `row`; both may run past 16 bits, the offset
// wraps.
std::uint16_t ByteOffset(int row, int column) {
  return static_cast<std::uint16_t>(row * kBytesPerLine + column);
}

// Loads the latches from the byte at `offset` and writes it back: under Set/Reset with a Bit
// Mask this changes exactly the masked bits of every plane.
void ReadModifyWrite(std::uint16_t offset) {
  // The value read is dropped; the read matters because it loads the latches. Without it, unmasked
  // bits would be overwritten from whichever byte was read last.
  ports::ReadVideo(offset);
  ports::WriteVideo(offset, kAnyByte);
}

// Read at `from` (all latches load), write at `to` (write mode 1 stores the latches).
void CopyByte(std::uint16_t from, std::uint16_t to) {
  // Moves eight pixels in all four planes at once. Works only while Graphics Mode holds 1, since
  // in write mode 0 the processor's byte would be written instead.
  ports::WriteVideo(to, ports::ReadVideo(from));
}

// All planes from Set/Reset, Set/Reset := colour.
void BeginSolid(std::int16_t colour) {
  // With all four planes enabled, the byte sent by the processor is ignored and each plane takes
  // its bit of the colour.
  SetRegister(kGcIndex, kEnableSetReset, 0x0F);
  SetRegister(kGcIndex, kSetReset, Low8(colour));
}

// Back to the processor's data and all bits.
void EndSolid() {
  SetRegister(kGcIndex, kEnableSetReset, 0x00);
  SetRegister(kGcIndex, kBitMask, 0xFF);
}

// The first byte column of a block whose left edge is at pixel x.
int BlockColumn(std::int16_t x) {
  // The low three bits are dropped, so blocks start on a byte boundary: x = 17 gives column 2,
  // pixel 16.
  return static_cast<std::uint16_t>(x) >> 3;
}

}  // namespace

void WaitRetrace() {
  // Sits out a retrace already under way, so that the second loop returns at the start of a fresh
  // one rather than somewhere in its middle.
  while (ports::InByte(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(ports::InByte(kInputStatus1) & kVerticalRetrace)) {
  }
}

// Later masked writes combine the colour with the latches by XOR, so drawing the same pixel twice
// restores it. The setting stays until SetCopyWrite, as EndSolid does not touch it.
void SetXorWrite() {
  SetRegister(kGcIndex, kDataRotate, 0x18);
}

void SetCopyWrite() {
  SetRegister(kGcIndex, kDataRotate, 0x00);
}

// Bit 0 selects the bank offset and bit 4 the displayed start address, so drawing and display can
// use different pages. The start is 0 or 0xA000, which is 40,960 bytes or 512 rows further on.
void SetPages(std::int16_t pages) {
  SetRegister(kGcIndex, kExtensionLock, kUnlocked);
  SetRegister(kGcIndex, kBankOffset, (pages & 0x01) ? 0x0A : 0x00);
  SetRegister(kGcIndex, kExtensionLock, 0x00);
  SetRegister(kCrtcIndex, kStartHigh, (pages & 0x10) ? 0xA0 : 0x00);
  SetRegister(kCrtcIndex, kStartLow, 0x00);
}

void PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  BeginSolid(colour);
  SetRegister(kGcIndex, kBitMask, PixelMask(x));
  ReadModifyWrite(PixelOffset(x, y));
  EndSolid();
}

std::uint8_t ReadPixel(std::int16_t x, std::int16_t y) {
  const std::uint16_t offset = PixelOffset(x, y);
  const int shift = 7 - (static_cast<std::uint16_t>(x) & 7);
  // The index is selected once; the loop then changes only the data port.
  ports::OutByte(kGcIndex, kReadMapSelect);
  std::uint8_t colour = 0;
  // A read returns one plane, so four reads build the colour, plane 3 giving bit 3. Bits 1, 0, 1,
  // 0 from planes 3 to 0 give 10.
  for (int plane = 3; plane >= 0; --plane) {
    ports::OutByte(kGcData, static_cast<std::uint8_t>(plane));
    const int bit = (ports::ReadVideo(offset) >> shift) & 1;
    colour = static_cast<std::uint8_t>(colour | (bit << plane));
  }
  return colour;
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour) {
  // Exchanges the ends so that x never decreases, leaving only the row direction to vary.
  if (static_cast<std::int16_t>(x2 - x1) < 0) {
    std::int16_t t = x1;
    x1 = x2;
    x2 = t;
    t = y1;
    y1 = y2;
    y2 = t;
  }
  // 16-bit differences: dx lies in 0..32768 after the exchange.
  const int dx = static_cast<std::uint16_t>(x2 - x1);
  const std::int16_t yDiff = static_cast<std::int16_t>(y2 - y1);
  const int dy = yDiff < 0 ? -yDiff : yDiff;
  const int lineStep = yDiff < 0 ? -kBytesPerLine : kBytesPerLine;

  BeginSolid(colour);
  // Must follow BeginSolid, which moves the index; from here each data byte sent is a new Bit
  // Mask.
  ports::OutByte(kGcIndex, kBitMask);
  std::uint8_t mask = PixelMask(x1);
  std::uint16_t offset = PixelOffset(x1, y1);
  ports::OutByte(kGcData, mask);
  ReadModifyWrite(offset);

  // Moves the pixel one to the right: the mask rotates, its wrap carries into the offset.
  auto stepRight = [&mask, &offset] {
    mask = static_cast<std::uint8_t>((mask >> 1) | (mask << 7));
    if (mask == 0x80) offset = static_cast<std::uint16_t>(offset + 1);
  };
  auto stepLine = [&offset, lineStep] { offset = static_cast<std::uint16_t>(offset + lineStep); };

  // Steps along the longer axis, and the error term decides when to step along the other. From (0,
  // 0) to (4, 2) the error starts at -4 and reaches 0 on steps 1 and 3, giving (1, 1), (2, 1), (3,
  // 2), (4, 2). Equal differences take the other branch; a single point runs neither loop.
  if (dx > dy) {
    int error = -dx;
    for (int i = 0; i < dx; ++i) {
      stepRight();
      error += 2 * dy;
      if (error >= 0) {
        error -= 2 * dx;
        stepLine();
      }
      ports::OutByte(kGcData, mask);
      ReadModifyWrite(offset);
    }
  } else {
    int error = -dy;
    for (int i = 0; i < dy; ++i) {
      stepLine();
      error += 2 * dx;
      if (error >= 0) {
        error -= 2 * dy;
        stepRight();
      }
      ports::OutByte(kGcData, mask);
      ReadModifyWrite(offset);
    }
  }
  EndSolid();
}

// One mask serves the whole line, because going down a row changes only the offset, by 80.
void DrawVLine(std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t colour) {
  if (length < 1) return;
  BeginSolid(colour);
  SetRegister(kGcIndex, kBitMask, PixelMask(x));
  std::uint16_t offset = PixelOffset(x, y);
  for (int i = 0; i < length; ++i) {
    ReadModifyWrite(offset);
    offset = static_cast<std::uint16_t>(offset + kBytesPerLine);
  }
  EndSolid();
}

void DrawHLine(std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t colour) {
  if (length < 1) return;
  const int first = static_cast<std::uint16_t>(x);
  const int last = first + length - 1;  // may pass 65,535; the offsets wrap
  // The masks keep the pixels from the first one rightwards and up to the last one. For x = 5 and
  // length 10, last is 14: leftMask is 0x07 and rightMask 0xFE.
  const auto leftMask = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto rightMask = static_cast<std::uint8_t>(0xFF80u >> (last & 7));
  const auto rowOffset = static_cast<std::uint16_t>(static_cast<std::uint16_t>(y) * kBytesPerLine);
  const int firstColumn = first >> 3;
  const int lastColumn = last >> 3;

  BeginSolid(colour);
  ports::OutByte(kGcIndex, kBitMask);
  // Both ends share one byte, so the masks are combined: x = 2 with length 3 gives 0x3F & 0xF8 =
  // 0x38. Two separate writes would spill past the ends.
  if ((first & 7) + length <= 8) {
    ports::OutByte(kGcData, static_cast<std::uint8_t>(leftMask & rightMask));
    ReadModifyWrite(static_cast<std::uint16_t>(rowOffset + firstColumn));
  } else {
    ports::OutByte(kGcData, leftMask);
    ReadModifyWrite(static_cast<std::uint16_t>(rowOffset + firstColumn));
    if (lastColumn - firstColumn > 1) {
      ports::OutByte(kGcData, 0xFF);
      for (int column = firstColumn + 1; column < lastColumn; ++column) {
        ReadModifyWrite(static_cast<std::uint16_t>(rowOffset + column));
      }
    }
    ports::OutByte(kGcData, rightMask);
    ReadModifyWrite(static_cast<std::uint16_t>(rowOffset + lastColumn));
  }
  EndSolid();
}

// Here and in the other block routines x is in pixels but width in bytes. The leftmost column
// keeps its contents, and a width of 1 moves nothing.
void ScrollBlockRight(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  if (width < 1 || height < 1) return;
  const int c = BlockColumn(x);
  SetRegister(kGcIndex, kGraphicsMode, 0x01);
  for (int row = y; row < y + height; ++row) {
    // Runs from right to left so each byte is copied before it is overwritten; the other way would
    // smear the first column across the block.
    for (int column = c + width - 2; column >= c; --column) {
      CopyByte(ByteOffset(row, column), ByteOffset(row, column + 1));
    }
  }
  // Back to write mode 0, which the drawing routines need for Set/Reset and the Bit Mask to act.
  SetRegister(kGcIndex, kGraphicsMode, 0x00);
}

void ScrollBlockLeft(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  if (width < 1 || height < 1) return;
  const int c = BlockColumn(x);
  SetRegister(kGcIndex, kGraphicsMode, 0x01);
  for (int row = y; row < y + height; ++row) {
    // Runs left to right, since each source lies to the right of its target. The last column stays
    // as it was.
    for (int column = c; column <= c + width - 2; ++column) {
      CopyByte(ByteOffset(row, column + 1), ByteOffset(row, column));
    }
  }
  SetRegister(kGcIndex, kGraphicsMode, 0x00);
}

void ScrollBlockDown(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  if (width < 1 || height < 1) return;
  const int c = BlockColumn(x);
  SetRegister(kGcIndex, kGraphicsMode, 0x01);
  // Starts at the bottom so no row is overwritten before it is copied: with y = 0 and height 3,
  // row 1 goes to 2, then 0 to 1. The top row remains.
  for (int row = y + height - 2; row >= y; --row) {
    for (int column = c; column < c + width; ++column) {
      CopyByte(ByteOffset(row, column), ByteOffset(row + 1, column));
    }
  }
  SetRegister(kGcIndex, kGraphicsMode, 0x00);
}

void ScrollBlockUp(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  if (width < 1 || height < 1) return;
  const int c = BlockColumn(x);
  SetRegister(kGcIndex, kGraphicsMode, 0x01);
  // Starts at the top for the same reason, leaving the bottom row unchanged.
  for (int row = y + 1; row < y + height; ++row) {
    for (int column = c; column < c + width; ++column) {
      CopyByte(ByteOffset(row, column), ByteOffset(row - 1, column));
    }
  }
  SetRegister(kGcIndex, kGraphicsMode, 0x00);
}

// Moves the block one pixel to the right. Latch copies cannot shift bits, so each plane is read,
// shifted and written by itself.
void ShiftBlockRight(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
  if (width < 1 || height < 1) return;
  const int c = BlockColumn(x);
  SetRegister(kGcIndex, kEnableSetReset, 0x00);
  // Map Mask and Read Map must name the same plane, from 0x08 with 3 down to 0x01 with 0, or one
  // plane's bits would land in another.
  std::uint8_t mapMask = 0x08;
  int readMap = 3;
  SetRegister(kSeqIndex, kMapMask, mapMask);
  SetRegister(kGcIndex, kReadMapSelect, static_cast<std::uint8_t>(readMap));
  while (readMap >= 0) {
    for (int row = y; row < y + height; ++row) {
      // Each row starts with a clear carry, so a 0 enters at the left edge; the bit leaving the
      // last byte is lost. Bytes 0x01, 0x80 become 0x00, 0xC0.
      int carry = 0;
      for (int column = c; column < c + width; ++column) {
        const std::uint16_t offset = ByteOffset(row, column);
        const std::uint8_t b = ports::ReadVideo(offset);
        ports::WriteVideo(offset, static_cast<std::uint8_t>((carry << 7) | (b >> 1)));
        carry = b & 1;
      }
    }
    mapMask = static_cast<std::uint8_t>(mapMask >> 1);
    ports::OutByte(kSeqData, mapMask);
    --readMap;
    ports::OutByte(kGcData, static_cast<std::uint8_t>(readMap));
  }
  SetRegister(kGcIndex, kEnableSetReset, 0x0F);
  // The loop ends with a Map Mask of 0, which would block writes to every plane.
  SetRegister(kSeqIndex, kMapMask, 0xFF);
}

}  // namespace vga_planar
