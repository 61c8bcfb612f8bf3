// The VGA adapter model: registers through their ports, latches and write modes through the
// window, the bank and display-start registers, Input Status 1, and the scan-out through the
// attribute palette and the DAC.
#include "pc/vga_adapter.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace {

using pc::DacEntry;
using pc::MakeRgb;
using pc::VgaAdapter;
using Planes = std::array<std::uint8_t, 4>;

constexpr std::uint16_t kGc = VgaAdapter::kGcIndex;
constexpr std::uint16_t kSeq = VgaAdapter::kSeqIndex;
constexpr std::uint16_t kCrtc = VgaAdapter::kCrtcIndex;

class VgaAdapterTest : public ::testing::Test {
 protected:
  // The planes are large: keep the adapter off the stack.
  std::unique_ptr<VgaAdapter> owner = std::make_unique<VgaAdapter>();
  VgaAdapter& vga = *owner;

  // One register write as the programs do it: index in the low byte, value in the high byte.
  void Out(std::uint16_t indexPort, int index, int value) {
    vga.OutWord(indexPort, static_cast<std::uint16_t>(index | value << 8));
  }

  // Puts `bytes` into the four planes at window offset `offset` through the registers (one
  // plane at a time under Map Mask, copy, Bit Mask FFh) and restores the defaults.
  void Fill(std::uint16_t offset, Planes bytes) {
    for (int p = 0; p < 4; ++p) {
      Out(kSeq, 0x02, 1 << p);
      vga.WriteWindow(offset, bytes[p]);
    }
    Out(kSeq, 0x02, 0x0F);
  }

  Planes At(std::uint32_t offset) const {
    Planes bytes{};
    for (int p = 0; p < 4; ++p) bytes[p] = vga.PlaneByte(p, offset);
    return bytes;
  }

  Planes Latches() const { return {vga.Latch(0), vga.Latch(1), vga.Latch(2), vga.Latch(3)}; }
};

TEST_F(VgaAdapterTest, ResetLeavesTheRegistersOfTheModeSwitch) {
  // Given an adapter whose registers and memory a program has changed,
  Out(kGc, 0x00, 0x0C);
  Out(kGc, 0x01, 0x0F);
  Out(kGc, 0x03, 0x18);
  Out(kGc, 0x04, 0x02);
  Out(kGc, 0x05, 0x01);
  Out(kGc, 0x08, 0x80);
  Out(kGc, 0x0F, 0x05);
  Out(kGc, 0x09, 0x0A);
  Out(kSeq, 0x02, 0x03);
  Out(kCrtc, 0x0C, 0xA0);
  Out(kCrtc, 0x0D, 0x10);
  vga.WriteWindow(0x1234, 0x55);
  vga.SetPaletteRegister(3, 0x2A);
  vga.SetOverscan(9);
  vga.SetDac(1, {1, 2, 3});
  // when the mode switch resets it,
  vga.Reset();
  // then every register holds its default,
  struct Case {
    const char* name;
    int actual;
    int expected;
  };
  const Case cases[] = {
      {"Set/Reset", vga.Gc(0x00), 0x00},
      {"Enable Set/Reset", vga.Gc(0x01), 0x00},
      {"Data Rotate", vga.Gc(0x03), 0x00},
      {"Read Map Select", vga.Gc(0x04), 0x00},
      {"Graphics Mode", vga.Gc(0x05), 0x00},
      {"Bit Mask", vga.Gc(0x08), 0xFF},
      {"bank offset", vga.Gc(0x09), 0x00},
      {"extension lock", vga.Gc(0x0F), 0x00},
      {"Map Mask", vga.Seq(0x02), 0x0F},
      {"Start Address High", vga.Crtc(0x0C), 0x00},
      {"Start Address Low", vga.Crtc(0x0D), 0x00},
      {"window base", int(vga.WindowBase()), 0},
      {"display start", int(vga.DisplayStart()), 0},
      {"overscan", vga.Overscan(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  // the palette is the mode's standard one,
  const int palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.PaletteRegister(i), palette[i]) << i;
  EXPECT_EQ(vga.Dac(1), (DacEntry{0, 0, 42}));
  // and the whole memory is colour 0, both pages included.
  for (std::uint32_t offset : {0u, 0x1234u, 40960u + 0x1234u, 106495u})
    EXPECT_EQ(At(offset), (Planes{0, 0, 0, 0})) << offset;
}

TEST_F(VgaAdapterTest, ReadLoadsAllLatchesAndReturnsThePlaneOfReadMapSelect) {
  // Given four different bytes at one offset,
  Fill(100, {0x11, 0x22, 0x44, 0x88});
  struct Case {
    int readMapSelect;
    std::uint8_t expected;
  };
  // (only bits 0-1 of Read Map Select count, so FFh names plane 3)
  const Case cases[] = {{0, 0x11}, {1, 0x22}, {2, 0x44}, {3, 0x88}, {0xFF, 0x88}, {0x06, 0x44}};
  for (const Case& c : cases) {
    Fill(200, {0, 0, 0, 0});
    vga.ReadWindow(200);
    // when Read Map Select names a plane and the processor reads the offset,
    Out(kGc, 0x04, c.readMapSelect);
    const std::uint8_t value = vga.ReadWindow(100);
    // then the read returns that plane's byte and every latch holds its plane's byte.
    EXPECT_EQ(value, c.expected) << c.readMapSelect;
    EXPECT_EQ(Latches(), (Planes{0x11, 0x22, 0x44, 0x88})) << c.readMapSelect;
  }
}

struct WriteCase {
  const char* name;
  Planes before;  // memory at the offset, loaded into the latches by a read
  int setReset, enableSetReset, dataRotate, bitMask, mapMask, writeMode;
  std::uint8_t value;  // the processor's byte
  Planes after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteModeTest : public VgaAdapterTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteModeTest, ReadThenWriteGivesThePlaneBytes) {
  const WriteCase& c = GetParam();
  // Given memory at an offset and its latches loaded by a read,
  constexpr std::uint16_t kOffset = 0x2345;
  Fill(kOffset, c.before);
  vga.ReadWindow(kOffset);
  // when the registers are set and the processor writes its byte,
  Out(kGc, 0x00, c.setReset);
  Out(kGc, 0x01, c.enableSetReset);
  Out(kGc, 0x03, c.dataRotate);
  Out(kGc, 0x08, c.bitMask);
  Out(kSeq, 0x02, c.mapMask);
  Out(kGc, 0x05, c.writeMode);
  vga.WriteWindow(kOffset, c.value);
  // then the four plane bytes are as the write mode defines them.
  EXPECT_EQ(At(kOffset), c.after);
  // Nothing next to the offset changes.
  EXPECT_EQ(At(kOffset - 1), (Planes{0, 0, 0, 0}));
  EXPECT_EQ(At(kOffset + 1), (Planes{0, 0, 0, 0}));
}

// Write mode 0: each plane's data is the byte (rotated) or the Set/Reset bit spread to 8 bits,
// combined with the latch by the function, then Bit Mask picks data or latch bit by bit.
// Write mode 1: each enabled plane takes its latch. Modes 2 and 3 as the adapter defines them.
const WriteCase kWriteCases[] = {
    {"copy takes the byte in every plane",
     {0x12, 0x34, 0x56, 0x78},
     0,
     0,
     0x00,
     0xFF,
     0x0F,
     0,
     0x5A,
     {0x5A, 0x5A, 0x5A, 0x5A}},
    {"bit mask keeps the latch where clear",
     {0x00, 0xFF, 0x0F, 0xAA},
     0,
     0,
     0x00,
     0xF0,
     0x0F,
     0,
     0x5A,
     {0x50, 0x5F, 0x5F, 0x5A}},
    {"map mask leaves other planes alone",
     {0x11, 0x22, 0x33, 0x44},
     0,
     0,
     0x00,
     0xFF,
     0x05,
     0,
     0xFF,
     {0xFF, 0x22, 0xFF, 0x44}},
    {"map mask 0 writes nothing",
     {0x11, 0x22, 0x33, 0x44},
     0,
     0,
     0x00,
     0xFF,
     0x00,
     0,
     0xFF,
     {0x11, 0x22, 0x33, 0x44}},
    {"map mask FFh acts as all planes",
     {0x11, 0x22, 0x33, 0x44},
     0,
     0,
     0x00,
     0xFF,
     0xFF,
     0,
     0x00,
     {0x00, 0x00, 0x00, 0x00}},
    {"set/reset colour through one mask bit",
     {0x00, 0x00, 0x00, 0x00},
     0x05,
     0x0F,
     0x00,
     0x80,
     0x0F,
     0,
     0x08,
     {0x80, 0x00, 0x80, 0x00}},
    {"set/reset colour 17 acts as 1",
     {0x00, 0x00, 0x00, 0x00},
     0x11,
     0x0F,
     0x00,
     0x01,
     0x0F,
     0,
     0x00,
     {0x01, 0x00, 0x00, 0x00}},
    {"set/reset clears the other bits' planes",
     {0xFF, 0xFF, 0xFF, 0xFF},
     0x06,
     0x0F,
     0x00,
     0x10,
     0x0F,
     0,
     0x00,
     {0xEF, 0xFF, 0xFF, 0xEF}},
    {"enable set/reset picks planes",
     {0x00, 0x00, 0x00, 0x00},
     0x0F,
     0x03,
     0x00,
     0xFF,
     0x0F,
     0,
     0x3C,
     {0xFF, 0xFF, 0x3C, 0x3C}},
    {"xor with set/reset flips masked bits",
     {0x80, 0x00, 0x80, 0xFF},
     0x03,
     0x0F,
     0x18,
     0x80,
     0x0F,
     0,
     0x00,
     {0x00, 0x80, 0x80, 0xFF}},
    {"xor with the byte",
     {0xF0, 0x0F, 0x00, 0xFF},
     0,
     0,
     0x18,
     0xFF,
     0x0F,
     0,
     0x3C,
     {0xCC, 0x33, 0x3C, 0xC3}},
    {"and", {0xFF, 0x33, 0x00, 0xF0}, 0, 0, 0x08, 0xFF, 0x0F, 0, 0x0F, {0x0F, 0x03, 0x00, 0x00}},
    {"or", {0xFF, 0x33, 0x00, 0xF0}, 0, 0, 0x10, 0xFF, 0x0F, 0, 0x0F, {0xFF, 0x3F, 0x0F, 0xFF}},
    {"rotate by 1", {0, 0, 0, 0}, 0, 0, 0x01, 0xFF, 0x0F, 0, 0x01, {0x80, 0x80, 0x80, 0x80}},
    {"rotate by 3", {0, 0, 0, 0}, 0, 0, 0x03, 0xFF, 0x0F, 0, 0xF1, {0x3E, 0x3E, 0x3E, 0x3E}},
    {"write mode 1 copies the latches",
     {0x12, 0x34, 0x56, 0x78},
     0x0F,
     0x0F,
     0x18,
     0x00,
     0x0F,
     1,
     0xFF,
     {0x12, 0x34, 0x56, 0x78}},
    {"write mode 2 spreads colour bits",
     {0x00, 0x00, 0x00, 0x00},
     0,
     0,
     0x00,
     0xF0,
     0x0F,
     2,
     0x05,
     {0xF0, 0x00, 0xF0, 0x00}},
    {"write mode 3 masks set/reset by the byte",
     {0x00, 0xFF, 0x00, 0x00},
     0x0A,
     0,
     0x00,
     0xFF,
     0x0F,
     3,
     0x3C,
     {0x00, 0xFF, 0x00, 0x3C}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteModeTest, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST_F(VgaAdapterTest, WriteModeOneCopiesBytesThroughTheLatches) {
  // Given two source bytes and a destination, in write mode 1,
  Fill(10, {0x12, 0x34, 0x56, 0x78});
  Fill(11, {0x9A, 0xBC, 0xDE, 0xF0});
  Fill(500, {0x01, 0x02, 0x03, 0x04});
  Out(kGc, 0x05, 0x01);
  struct Case {
    std::uint16_t source;
    int mapMask;
    Planes expected;
  };
  const Case cases[] = {
      {10, 0x0F, {0x12, 0x34, 0x56, 0x78}}, {11, 0x06, {0x12, 0xBC, 0xDE, 0x78}},
      {10, 0x00, {0x12, 0xBC, 0xDE, 0x78}}, {11, 0x09, {0x9A, 0xBC, 0xDE, 0xF0}},
      {10, 0x0F, {0x12, 0x34, 0x56, 0x78}},
  };
  for (const Case& c : cases) {
    // when a read of the source is followed by a write to the destination,
    Out(kSeq, 0x02, c.mapMask);
    vga.ReadWindow(c.source);
    vga.WriteWindow(500, 0x00);
    // then the enabled planes of the destination hold the source's bytes.
    EXPECT_EQ(At(500), c.expected) << c.source << " " << c.mapMask;
  }
  // The sources are unchanged.
  EXPECT_EQ(At(10), (Planes{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(At(11), (Planes{0x9A, 0xBC, 0xDE, 0xF0}));
}

// The drawing unit's pixel write (Set/Reset, Enable Set/Reset 0Fh, Bit Mask on the pixel, one
// read-modify-write) and pixel read (Read Map Select 3, 2, 1, 0).
class PixelSequence : public VgaAdapterTest {
 protected:
  void Plot(int x, int y, int colour) {
    Out(kGc, 0x01, 0x0F);
    Out(kGc, 0x00, colour);
    Out(kGc, 0x08, 0x80 >> (x % 8));
    const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
    vga.ReadWindow(offset);
    vga.WriteWindow(offset, 0x08);
    Out(kGc, 0x01, 0x00);
    Out(kGc, 0x08, 0xFF);
  }
  int Read(int x, int y) {
    const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
    vga.OutByte(kGc, 0x04);
    int colour = 0;
    for (int plane = 3; plane >= 0; --plane) {
      vga.OutByte(VgaAdapter::kGcData, static_cast<std::uint8_t>(plane));
      colour |= ((vga.ReadWindow(offset) >> (7 - x % 8)) & 1) << plane;
    }
    return colour;
  }
};

TEST_F(PixelSequence, PlotUnderCopyAndXorAffectsOnlyTheMaskedPixel) {
  struct Case {
    int x, y, colour, expected;
  };
  const Case cases[] = {
      {0, 0, 9, 9}, {7, 0, 6, 6}, {8, 1, 15, 15}, {639, 479, 10, 10}, {333, 200, 17, 1}};
  for (const Case& c : cases) {
    // Given a background of colour 12 around the pixel,
    for (int dx = -1; dx <= 1; ++dx)
      if (c.x + dx >= 0 && c.x + dx < 640) vga.SetPixel(c.x + dx, c.y, 12);
    // when the pixel is plotted under copy,
    Out(kGc, 0x03, 0x00);
    Plot(c.x, c.y, c.colour);
    // then it reads back as the colour's low four bits, its neighbours unchanged,
    EXPECT_EQ(Read(c.x, c.y), c.expected) << c.x;
    EXPECT_EQ(vga.GetPixel(c.x, c.y), c.expected) << c.x;
    if (c.x > 0) {
      EXPECT_EQ(vga.GetPixel(c.x - 1, c.y), 12) << c.x;
    }
    if (c.x < 639) {
      EXPECT_EQ(vga.GetPixel(c.x + 1, c.y), 12) << c.x;
    }
    // under XOR it flips to old XOR colour, and a second XOR restores it.
    Out(kGc, 0x03, 0x18);
    Plot(c.x, c.y, 5);
    EXPECT_EQ(Read(c.x, c.y), c.expected ^ 5) << c.x;
    Plot(c.x, c.y, 5);
    EXPECT_EQ(Read(c.x, c.y), c.expected) << c.x;
    if (c.x > 0) {
      EXPECT_EQ(vga.GetPixel(c.x - 1, c.y), 12) << c.x;
    }
  }
}

TEST_F(VgaAdapterTest, BankOffsetIsTakenOnlyWhileTheExtensionLockHolds05h) {
  struct Step {
    int index, value;
  };
  struct Case {
    const char* name;
    std::array<Step, 3> steps;
    std::uint32_t base;
  };
  const Case cases[] = {
      {"unlock, page 1, lock", {{{0x0F, 0x05}, {0x09, 0x0A}, {0x0F, 0x00}}}, 40960},
      {"locked: lost", {{{0x0F, 0x00}, {0x09, 0x0A}, {0x0F, 0x00}}}, 0},
      {"other lock values do not unlock", {{{0x0F, 0x04}, {0x09, 0x0A}, {0x0F, 0x15}}}, 0},
      {"write after locking is lost", {{{0x0F, 0x05}, {0x0F, 0x00}, {0x09, 0x0A}}}, 0},
      {"units of 4,096 bytes", {{{0x0F, 0x05}, {0x09, 0x01}, {0x0F, 0x00}}}, 4096},
      {"above 0Ah stays on page 1", {{{0x0F, 0x05}, {0x09, 0xFF}, {0x0F, 0x00}}}, 40960},
  };
  for (const Case& c : cases) {
    vga.Reset();
    for (const Step& s : c.steps) Out(kGc, s.index, s.value);
    EXPECT_EQ(vga.WindowBase(), c.base) << c.name;
    // A write at the window's first and last offsets lands at base + offset.
    vga.WriteWindow(0, 0xA5);
    vga.WriteWindow(0xFFFF, 0x5A);
    EXPECT_EQ(At(c.base), (Planes{0xA5, 0xA5, 0xA5, 0xA5})) << c.name;
    EXPECT_EQ(At(c.base + 0xFFFF), (Planes{0x5A, 0x5A, 0x5A, 0x5A})) << c.name;
    EXPECT_EQ(vga.ReadWindow(0xFFFF), 0x5A) << c.name;
  }
  // Once set, locking keeps the base until an unlocked write changes it.
  vga.Reset();
  Out(kGc, 0x0F, 0x05);
  Out(kGc, 0x09, 0x0A);
  Out(kGc, 0x0F, 0x00);
  Out(kGc, 0x09, 0x00);
  EXPECT_EQ(vga.WindowBase(), 40960u);
  EXPECT_EQ(vga.Gc(0x09), 0x0A);
  Out(kGc, 0x0F, 0x05);
  Out(kGc, 0x09, 0x00);
  EXPECT_EQ(vga.WindowBase(), 0u);
}

TEST_F(VgaAdapterTest, DisplayStartChoosesTheDisplayedPage) {
  // Given a pixel of colour 3 on page 0 and of colour 12 at the same place on page 1,
  vga.SetPixel(17, 5, 3);
  Out(kGc, 0x0F, 0x05);
  Out(kGc, 0x09, 0x0A);
  Out(kGc, 0x0F, 0x00);
  Out(kGc, 0x00, 12);
  Out(kGc, 0x01, 0x0F);
  Out(kGc, 0x08, 0x80 >> (17 % 8));
  vga.ReadWindow(5 * 80 + 17 / 8);
  vga.WriteWindow(5 * 80 + 17 / 8, 0);
  struct Case {
    int high, low;
    std::uint32_t start;
    int shown;
  };
  const Case cases[] = {{0x00, 0x00, 0, 3},
                        {0xA0, 0x00, 40960, 12},
                        {0x00, 0x01, 1, 0},
                        {0xA0, 0x00, 40960, 12},
                        {0x00, 0x00, 0, 3}};
  for (const Case& c : cases) {
    // when the start address registers are written,
    Out(kCrtc, 0x0C, c.high);
    Out(kCrtc, 0x0D, c.low);
    // then the page from that start is shown, while the graphics library's page stays page 0.
    EXPECT_EQ(vga.DisplayStart(), c.start);
    EXPECT_EQ(vga.DisplayedPixel(17, 5), c.shown) << c.start;
    pc::Frame frame;
    vga.ScanOut(frame);
    EXPECT_EQ(frame.At(17, 5), vga.ColourRgb(static_cast<std::uint8_t>(c.shown))) << c.start;
    EXPECT_EQ(vga.GetPixel(17, 5), 3);
  }
  // The largest start still shows a whole page from inside the planes.
  Out(kCrtc, 0x0C, 0xFF);
  Out(kCrtc, 0x0D, 0xFF);
  EXPECT_EQ(vga.DisplayStart(), 0xFFFFu);
  pc::Frame frame;
  vga.ScanOut(frame);
  EXPECT_EQ(vga.DisplayedPixel(639, 479), 0);
}

TEST_F(VgaAdapterTest, IndexPortsAndDataPortsReadBackWhatWasWritten) {
  struct Case {
    std::uint16_t indexPort;
    int index, value;
  };
  const Case cases[] = {{kGc, 0x08, 0xAB},  {kGc, 0x03, 0x18},   {kGc, 0x0F, 0x05},
                        {kSeq, 0x02, 0x0C}, {kCrtc, 0x0C, 0xA0}, {kCrtc, 0x0D, 0x34}};
  for (const Case& c : cases) {
    // When one 16-bit output carries index and value,
    Out(c.indexPort, c.index, c.value);
    // then the index port holds the index and the data port reads the value.
    const auto dataPort = static_cast<std::uint16_t>(c.indexPort + 1);
    EXPECT_EQ(vga.InByte(c.indexPort, 0), c.index) << std::hex << c.indexPort;
    EXPECT_EQ(vga.InByte(dataPort, 0), c.value) << std::hex << c.indexPort;
  }
  EXPECT_EQ(vga.Gc(0x08), 0xAB);
  EXPECT_EQ(vga.Seq(0x02), 0x0C);
  EXPECT_EQ(vga.Crtc(0x0D), 0x34);
  // A byte to the data port alone goes to the register whose index was written last.
  Out(kGc, 0x04, 0x03);
  vga.OutByte(VgaAdapter::kGcData, 0x02);
  EXPECT_EQ(vga.Gc(0x04), 0x02);
  Out(kSeq, 0x02, 0x08);
  vga.OutByte(VgaAdapter::kSeqData, 0x04);
  EXPECT_EQ(vga.Seq(0x02), 0x04);
  // Ports the model does not have read FFh and ignore writes.
  vga.OutByte(0x3C0, 0x11);
  vga.OutWord(0x3C8, 0x3F00);
  EXPECT_EQ(vga.InByte(0x3C0, 0), 0xFF);
  EXPECT_EQ(vga.InByte(0x3C9, 0), 0xFF);
  EXPECT_EQ(vga.Dac(0), (DacEntry{0, 0, 0}));
}

TEST_F(VgaAdapterTest, InputStatusOneShowsTheRetraceAtTheStartOfEveryFrame) {
  constexpr pc::Nanos kFrame = VgaAdapter::kFrameNanos;
  constexpr pc::Nanos kRetrace = VgaAdapter::kRetraceNanos;
  struct Case {
    pc::Nanos t;
    int bit3;
    pc::Nanos nextEdge;
  };
  const Case cases[] = {
      {0, 0x08, kRetrace},
      {kRetrace - 1, 0x08, kRetrace},
      {kRetrace, 0x00, kFrame},
      {kFrame - 1, 0x00, kFrame},
      {kFrame, 0x08, kFrame + kRetrace},
      {1000 * kFrame + 5, 0x08, 1000 * kFrame + kRetrace},
      {1000 * kFrame + kRetrace, 0x00, 1001 * kFrame},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vga.InByte(VgaAdapter::kInputStatus1, c.t), c.bit3) << c.t;
    EXPECT_EQ(VgaAdapter::InRetrace(c.t), c.bit3 != 0) << c.t;
    EXPECT_EQ(VgaAdapter::NextEdge(c.t), c.nextEdge) << c.t;
  }
  // About 60 frames per second.
  EXPECT_NEAR(1e9 / static_cast<double>(kFrame), 60.0, 0.01);
}

// The 16 EGA colours in 8-bit levels (6-bit levels 0, 21, 42, 63 scaled by 255 / 63).
constexpr std::array<pc::Rgb, 16> kEgaRgb = {
    MakeRgb(0, 0, 0),     MakeRgb(0, 0, 170),    MakeRgb(0, 170, 0),    MakeRgb(0, 170, 170),
    MakeRgb(170, 0, 0),   MakeRgb(170, 0, 170),  MakeRgb(170, 85, 0),   MakeRgb(170, 170, 170),
    MakeRgb(85, 85, 85),  MakeRgb(85, 85, 255),  MakeRgb(85, 255, 85),  MakeRgb(85, 255, 255),
    MakeRgb(255, 85, 85), MakeRgb(255, 85, 255), MakeRgb(255, 255, 85), MakeRgb(255, 255, 255)};

TEST_F(VgaAdapterTest, ScanOutShowsTheSixteenEgaColoursAfterReset) {
  // Given pixels of every colour, each at another bit of its byte,
  for (int c = 0; c < 16; ++c) vga.SetPixel(40 * c + c % 8, 100 + c, static_cast<std::uint8_t>(c));
  // when the displayed page is scanned out,
  pc::Frame frame;
  vga.ScanOut(frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  ASSERT_EQ(frame.pixels.size(), 640u * 480u);
  // then each shows its standard colour, its neighbours the background, and the border black.
  for (int c = 0; c < 16; ++c) {
    const int x = 40 * c + c % 8, y = 100 + c;
    EXPECT_EQ(frame.At(x, y), kEgaRgb[c]) << c;
    EXPECT_EQ(vga.ColourRgb(static_cast<std::uint8_t>(c)), kEgaRgb[c]) << c;
    EXPECT_EQ(frame.At(x + 1, y), kEgaRgb[0]) << c;
  }
  EXPECT_EQ(frame.At(14 * 40 + 6, 114), MakeRgb(255, 255, 85));
  EXPECT_EQ(frame.border, kEgaRgb[0]);
}

TEST_F(VgaAdapterTest, ScanOutFollowsPaletteDacAndOverscan) {
  vga.SetPixel(3, 3, 4);
  vga.SetPixel(4, 3, 15);
  struct Case {
    const char* name;
    int palette4;   // palette register 4
    DacEntry dac;   // written to the register palette 4 names
    int overscan;   // DAC register of the border
    pc::Rgb pixel;  // colour of index 4
    pc::Rgb border;
  };
  const Case cases[] = {
      {"changed DAC", 0x04, {63, 0, 0}, 0, MakeRgb(255, 0, 0), MakeRgb(0, 0, 0)},
      {"palette to another DAC register",
       0x20,
       {0, 63, 32},
       0,
       MakeRgb(0, 255, 130),
       MakeRgb(0, 0, 0)},
      {"levels scale by 255 / 63 rounded",
       0x04,
       {1, 31, 11},
       0,
       MakeRgb(4, 125, 45),
       MakeRgb(0, 0, 0)},
      {"border from overscan", 0x04, {42, 0, 0}, 9, MakeRgb(170, 0, 0), MakeRgb(85, 85, 255)},
      {"border from a grey-ramp register",
       0x04,
       {42, 0, 0},
       0x17,
       MakeRgb(170, 0, 0),
       MakeRgb(97, 97, 97)},
      {"border shares the pixel's DAC register",
       0x04,
       {0, 0, 3},
       4,
       MakeRgb(0, 0, 12),
       MakeRgb(0, 0, 12)},
  };
  for (const Case& c : cases) {
    vga.Reset();
    vga.SetPixel(3, 3, 4);
    vga.SetPixel(4, 3, 15);
    vga.SetPaletteRegister(4, static_cast<std::uint8_t>(c.palette4));
    vga.SetDac(c.palette4, c.dac);
    vga.SetOverscan(static_cast<std::uint8_t>(c.overscan));
    pc::Frame frame;
    vga.ScanOut(frame);
    EXPECT_EQ(frame.At(3, 3), c.pixel) << c.name;
    EXPECT_EQ(frame.At(4, 3), kEgaRgb[15]) << c.name;
    EXPECT_EQ(frame.At(0, 0), kEgaRgb[0]) << c.name;
    EXPECT_EQ(frame.border, c.border) << c.name;
  }
}

TEST_F(VgaAdapterTest, ScanOutMatchesThePlaneBitsOfEveryPixel) {
  // Given both pages filled with arbitrary plane bytes and a palette with all indices distinct,
  std::mt19937 random(7);
  for (int bank : {0x00, 0x0A}) {
    Out(kGc, 0x0F, 0x05);
    Out(kGc, 0x09, bank);
    Out(kGc, 0x0F, 0x00);
    for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
      for (int p = 0; p < 4; ++p) {
        Out(kSeq, 0x02, 1 << p);
        vga.WriteWindow(static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(random()));
      }
    }
  }
  for (int i = 0; i < 16; ++i) {
    vga.SetPaletteRegister(i, static_cast<std::uint8_t>(16 + i));
    vga.SetDac(16 + i, {std::uint8_t(4 * i), std::uint8_t(63 - i), std::uint8_t(i * 3)});
  }
  for (std::uint32_t start : {0u, 40960u, 80u * 7 + 3}) {
    Out(kCrtc, 0x0C, static_cast<int>(start >> 8));
    Out(kCrtc, 0x0D, static_cast<int>(start & 0xFF));
    // when the frame is scanned out,
    pc::Frame frame;
    vga.ScanOut(frame);
    // then every pixel is the colour of the 4-bit number its plane bits form.
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::uint32_t offset = start + static_cast<std::uint32_t>(y * 80 + x / 8);
        int index = 0;
        for (int p = 0; p < 4; ++p) index |= ((vga.PlaneByte(p, offset) >> (7 - x % 8)) & 1) << p;
        const DacEntry e{std::uint8_t(4 * index), std::uint8_t(63 - index),
                         std::uint8_t(index * 3)};
        const pc::Rgb expected = MakeRgb(e.r * 255u / 63u + (e.r * 255u % 63u >= 32u),
                                         e.g * 255u / 63u + (e.g * 255u % 63u >= 32u),
                                         e.b * 255u / 63u + (e.b * 255u % 63u >= 32u));
        mismatches += frame.At(x, y) != expected;
        if (x % 97 == 0 && y % 89 == 0) {
          EXPECT_EQ(vga.DisplayedPixel(x, y), index);
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << start;
  }
}

TEST(VgaDefaults, DacHoldsTheStandardVgaColourTable) {
  const auto& dac = pc::DefaultDac();
  struct Case {
    int index;
    DacEntry entry;
  };
  // The published default table: EGA colours, grey ramp, then rings of 24 hues beginning at
  // blue, at brightness 3Fh (high, medium, low saturation), 1Ch and 10h; the last 8 black. The
  // mode's palette also finds brown at 14h and the bright colours at 38h to 3Fh.
  const Case cases[] = {
      {0, {0, 0, 0}},
      {1, {0, 0, 42}},
      {6, {42, 21, 0}},
      {7, {42, 42, 42}},
      {8, {21, 21, 21}},
      {14, {63, 63, 21}},
      {15, {63, 63, 63}},
      {16, {0, 0, 0}},
      {17, {5, 5, 5}},
      {19, {11, 11, 11}},
      {20, {42, 21, 0}},
      {23, {24, 24, 24}},
      {28, {45, 45, 45}},
      {31, {63, 63, 63}},
      {32, {0, 0, 63}},
      {33, {16, 0, 63}},
      {36, {63, 0, 63}},
      {40, {63, 0, 0}},
      {44, {63, 63, 0}},
      {48, {0, 63, 0}},
      {52, {0, 63, 63}},
      {55, {0, 16, 63}},
      {56, {21, 21, 21}},
      {62, {63, 63, 21}},
      {63, {63, 63, 63}},
      {64, {63, 31, 31}},
      {79, {31, 39, 63}},
      {80, {45, 45, 63}},
      {90, {63, 54, 45}},
      {103, {45, 49, 63}},
      {104, {0, 0, 28}},
      {112, {28, 0, 0}},
      {128, {14, 14, 28}},
      {152, {20, 20, 28}},
      {175, {20, 22, 28}},
      {176, {0, 0, 16}},
      {200, {8, 8, 16}},
      {224, {11, 11, 16}},
      {247, {11, 12, 16}},
      {248, {0, 0, 0}},
      {255, {0, 0, 0}},
      // Levels 1 to 3 of every ring (hues 1 to 3: red rising with blue at full).
      {33, {16, 0, 63}},
      {34, {31, 0, 63}},
      {35, {47, 0, 63}},
      {67, {63, 55, 31}},
      {81, {49, 45, 63}},
      {82, {54, 45, 63}},
      {83, {58, 45, 63}},
      {105, {7, 0, 28}},
      {106, {14, 0, 28}},
      {107, {21, 0, 28}},
      {129, {17, 14, 28}},
      {130, {21, 14, 28}},
      {131, {24, 14, 28}},
      {153, {22, 20, 28}},
      {154, {24, 20, 28}},
      {155, {26, 20, 28}},
      {177, {4, 0, 16}},
      {178, {8, 0, 16}},
      {179, {12, 0, 16}},
      {201, {10, 8, 16}},
      {202, {12, 8, 16}},
      {203, {14, 8, 16}},
      {225, {12, 11, 16}},
      {226, {13, 11, 16}},
      {227, {15, 11, 16}},
  };
  for (const Case& c : cases) EXPECT_EQ(dac[c.index], c.entry) << c.index;
  // Every palette register of the mode names a DAC register holding its EGA colour.
  const auto& palette = pc::DefaultPalette();
  for (int i = 0; i < 16; ++i) {
    const DacEntry e = dac[palette[i]];
    EXPECT_EQ(MakeRgb(pc::DacLevelTo8Bit(e.r), pc::DacLevelTo8Bit(e.g), pc::DacLevelTo8Bit(e.b)),
              kEgaRgb[i])
        << i;
  }
}

TEST(VgaDefaults, DacLevelsScaleToEightBitsRounded) {
  struct Case {
    unsigned level, expected;
  };
  // level * 255 / 63 to the nearest integer.
  const Case cases[] = {{0, 0},    {1, 4},    {11, 45},  {16, 65},  {21, 85},
                        {31, 125}, {32, 130}, {42, 170}, {48, 194}, {63, 255}};
  for (const Case& c : cases) EXPECT_EQ(pc::DacLevelTo8Bit(c.level), c.expected) << c.level;
}

}  // namespace
