// The video BIOS palette functions of interrupt 10h: palette registers, overscan and DAC
// registers through the register record and buffers at ES:DX.
#include "pc/video_bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using pc::DacEntry;
using pc::Registers;
using pc::VgaAdapter;

// A program memory of one buffer of 72 bytes at 2000h:0100h.
class OneBuffer : public pc::RealModeMemory {
 public:
  static constexpr std::uint16_t kSegment = 0x2000, kOffset = 0x0100;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(72, 0xEE);
  int resolves = 0;

  std::uint8_t* Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) override {
    ++resolves;
    if (segment != kSegment || offset < kOffset) return nullptr;
    const std::size_t at = offset - kOffset;
    if (at > bytes.size() || count > bytes.size() - at) return nullptr;
    return bytes.data() + at;
  }
};

// Everything the BIOS functions can change.
struct ColourState {
  std::array<std::uint8_t, 16> palette{};
  std::uint8_t overscan = 0;
  std::array<DacEntry, 256> dac{};
  friend bool operator==(const ColourState&, const ColourState&) = default;
};

class VideoBiosTest : public ::testing::Test {
 protected:
  std::unique_ptr<VgaAdapter> owner = std::make_unique<VgaAdapter>();
  VgaAdapter& vga = *owner;
  OneBuffer memory;

  ColourState State() const {
    ColourState s;
    for (int i = 0; i < 16; ++i) s.palette[i] = vga.PaletteRegister(i);
    s.overscan = vga.Overscan();
    for (int i = 0; i < 256; ++i) s.dac[i] = vga.Dac(i);
    return s;
  }

  Registers Call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                 std::uint16_t dx = OneBuffer::kOffset, std::uint16_t es = OneBuffer::kSegment) {
    Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    regs.es = es;
    pc::VideoBios(vga, regs, memory);
    return regs;
  }
};

TEST_F(VideoBiosTest, SetOnePaletteRegister) {
  struct Case {
    int bl, bh;
    int reg;       // the palette register that changes, or -1
    int expected;  // its new value
  };
  const Case cases[] = {{3, 0x15, 3, 0x15}, {0, 0x3F, 0, 0x3F}, {15, 0x00, 15, 0x00},
                        {6, 0xFF, 6, 0x3F}, {16, 0x3F, -1, 0},  {0xFF, 0x01, -1, 0}};
  for (const Case& c : cases) {
    vga.Reset();
    ColourState expected = State();
    if (c.reg >= 0) expected.palette[c.reg] = static_cast<std::uint8_t>(c.expected);
    // When AX = 1000h sets palette register BL to BH,
    const Registers after = Call(0x1000, static_cast<std::uint16_t>(c.bh << 8 | c.bl));
    // then only that register changes (to the value's 6 bits); BL above 0Fh changes nothing.
    EXPECT_EQ(State(), expected) << c.bl;
    EXPECT_EQ(after.bx, c.bh << 8 | c.bl);
  }
}

TEST_F(VideoBiosTest, ReadAndSetAllPaletteRegistersWithOverscan) {
  // Given the mode's palette and overscan 0,
  // when AX = 1009h reads them,
  Call(0x1009);
  // then the buffer holds the 16 registers and the overscan register, and nothing beyond.
  const std::uint8_t defaults[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                     0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(memory.bytes[i], defaults[i]) << i;
  EXPECT_EQ(memory.bytes[17], 0xEE);
  // When AX = 1002h sets them from a buffer,
  for (int i = 0; i < 16; ++i) memory.bytes[i] = static_cast<std::uint8_t>(i * 3);
  memory.bytes[16] = 0x09;
  Call(0x1002);
  // then the registers hold it, and reading them again gives the same bytes.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.PaletteRegister(i), i * 3) << i;
  EXPECT_EQ(vga.Overscan(), 0x09);
  std::fill(memory.bytes.begin(), memory.bytes.end(), std::uint8_t{0});
  Call(0x1009);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(memory.bytes[i], i * 3) << i;
  EXPECT_EQ(memory.bytes[16], 0x09);
}

TEST_F(VideoBiosTest, SetOneDacRegister) {
  struct Case {
    std::uint16_t bx;
    int dh, ch, cl;
    int reg;
    DacEntry expected;
  };
  // BX names the register (8 bits, as the DAC address is); DH red, CH green, CL blue (6 bits).
  const Case cases[] = {{5, 63, 1, 2, 5, {63, 1, 2}},
                        {255, 10, 20, 30, 255, {10, 20, 30}},
                        {0x0107, 1, 2, 3, 7, {1, 2, 3}},
                        {0, 0xFF, 0x40, 0x7F, 0, {63, 0, 63}}};
  for (const Case& c : cases) {
    vga.Reset();
    ColourState expected = State();
    expected.dac[c.reg] = c.expected;
    Call(0x1010, c.bx, static_cast<std::uint16_t>(c.ch << 8 | c.cl),
         static_cast<std::uint16_t>(c.dh << 8));
    EXPECT_EQ(State(), expected) << c.bx;
  }
}

TEST_F(VideoBiosTest, DacBlocksRoundTripAndWrapAfterRegister255) {
  struct Case {
    std::uint16_t first, count;
    std::vector<int> registers;  // the registers touched, in buffer order
  };
  const Case cases[] = {{0, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                        {100, 1, {100}},
                        {254, 3, {254, 255, 0}},
                        {0x0110, 2, {0x10, 0x11}},
                        {200, 21, {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
                                   211, 212, 213, 214, 215, 216, 217, 218, 219, 220}}};
  for (const Case& c : cases) {
    vga.Reset();
    ColourState expected = State();
    for (std::size_t i = 0; i < 3 * c.registers.size(); ++i)
      memory.bytes[i] = static_cast<std::uint8_t>((i * 7 + c.first) & 63);
    for (std::size_t k = 0; k < c.registers.size(); ++k)
      expected.dac[c.registers[k]] = {memory.bytes[3 * k], memory.bytes[3 * k + 1],
                                      memory.bytes[3 * k + 2]};
    // When AX = 1012h sets CX registers from BX on,
    Call(0x1012, c.first, c.count);
    // then exactly those registers hold the buffer's triples,
    EXPECT_EQ(State(), expected) << c.first;
    // and AX = 1017h reads the same triples back, leaving the rest of the buffer alone.
    const std::vector<std::uint8_t> written = memory.bytes;
    std::fill(memory.bytes.begin(), memory.bytes.end(), std::uint8_t{0xEE});
    Call(0x1017, c.first, c.count);
    for (std::size_t i = 0; i < memory.bytes.size(); ++i)
      EXPECT_EQ(memory.bytes[i], i < 3 * c.registers.size() ? written[i] : 0xEE) << i;
  }
  // Levels keep their low 6 bits.
  memory.bytes[0] = 0xFF;
  memory.bytes[1] = 0x40;
  memory.bytes[2] = 0x41;
  Call(0x1012, 9, 1);
  EXPECT_EQ(vga.Dac(9), (DacEntry{63, 0, 1}));
}

TEST_F(VideoBiosTest, SaveRampAndRestoreGivesBackTheFirstColours) {
  // Given the adapter as the mode switch leaves it,
  const ColourState first = State();
  std::array<pc::Rgb, 16> shown{};
  for (int i = 0; i < 16; ++i) shown[i] = vga.ColourRgb(static_cast<std::uint8_t>(i));
  // when palette and DAC registers 0-15 are saved into two buffers,
  Call(0x1009, 0, 0, OneBuffer::kOffset);
  Call(0x1017, 0, 16, OneBuffer::kOffset + 16 + 1);
  // colour i is mapped to DAC register i and those get a ramp of reds,
  for (int i = 0; i < 16; ++i) {
    Call(0x1000, static_cast<std::uint16_t>(i << 8 | i));
    Call(0x1010, static_cast<std::uint16_t>(i), 0, static_cast<std::uint16_t>((4 * i + 3) << 8));
  }
  // then the colours are reds from level 3 to 63,
  EXPECT_EQ(vga.ColourRgb(15), pc::MakeRgb(255, 0, 0));
  EXPECT_EQ(vga.ColourRgb(0), pc::MakeRgb(12, 0, 0));
  EXPECT_EQ(vga.Dac(7), (DacEntry{31, 0, 0}));
  // and after restoring both tables from the buffers everything is as it was.
  Call(0x1002, 0, 0, OneBuffer::kOffset);
  Call(0x1012, 0, 16, OneBuffer::kOffset + 16 + 1);
  EXPECT_EQ(State(), first);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.ColourRgb(static_cast<std::uint8_t>(i)), shown[i]);
}

TEST_F(VideoBiosTest, RefusedBuffersAndUnknownFunctionsTouchNothing) {
  struct Case {
    const char* name;
    std::uint16_t ax, bx, cx, dx, es;
  };
  constexpr std::uint16_t kSeg = OneBuffer::kSegment, kOfs = OneBuffer::kOffset;
  const Case cases[] = {
      {"set palette, wrong segment", 0x1002, 0, 0, kOfs, 0x1000},
      {"read palette, before the buffer", 0x1009, 0, 0, kOfs - 1, kSeg},
      {"read palette, past its end", 0x1009, 0, 0, kOfs + 72 - 16, kSeg},
      {"set DAC block, too long", 0x1012, 0, 25, kOfs, kSeg},
      {"read DAC block, too long", 0x1017, 0, 25, kOfs, kSeg},
      {"read DAC block, offset past the end", 0x1017, 0, 1, kOfs + 70, kSeg},
      {"read DAC block, all 65535", 0x1017, 0, 0xFFFF, kOfs, kSeg},
      {"set DAC block, count 0", 0x1012, 0, 0, kOfs, kSeg},
      {"read DAC block, count 0", 0x1017, 0, 0, kOfs, kSeg},
      {"set border (not provided)", 0x1001, 0x3F00, 0, kOfs, kSeg},
      {"read one DAC register (not provided)", 0x1015, 0, 0, kOfs, kSeg},
      {"other function", 0x0F00, 0, 0, kOfs, kSeg},
      {"set mode", 0x0012, 0, 0, kOfs, kSeg},
      {"AH = 10h in AL", 0x0010, 0x0101, 0x0101, 0x0101, kSeg},
  };
  for (const Case& c : cases) {
    // Given a program buffer whose bytes differ from every register,
    vga.Reset();
    for (std::size_t i = 0; i < memory.bytes.size(); ++i)
      memory.bytes[i] = static_cast<std::uint8_t>(0x3F - i % 7);
    const std::vector<std::uint8_t> bytes = memory.bytes;
    const ColourState before = State();
    // when a function is called that the BIOS refuses or does not have,
    const Registers after = Call(c.ax, c.bx, c.cx, c.dx, c.es);
    // then neither the adapter nor the buffer nor the register record changes.
    EXPECT_EQ(State(), before) << c.name;
    EXPECT_EQ(memory.bytes, bytes) << c.name;
    EXPECT_EQ(after.ax, c.ax) << c.name;
    EXPECT_EQ(after.cx, c.cx) << c.name;
    EXPECT_EQ(after.dx, c.dx) << c.name;
    EXPECT_EQ(after.es, c.es) << c.name;
  }
}

}  // namespace
