// Dos: the software-interrupt call and the segment:offset addresses of program buffers.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/test_host.h"

namespace {

using testing_support::AttachedMachine;

class DosTest : public ::testing::Test {
 protected:
  AttachedMachine pc;
  pc::VgaAdapter& vga() { return pc.machine->Vga(); }
  std::uint8_t* Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) {
    return dos::internal::Memory().Resolve(segment, offset, count);
  }
};

TEST_F(DosTest, VideoBiosReadsIntoAndSetsFromProgramBuffers) {
  // Given a palette buffer and a DAC buffer of the program,
  std::array<std::uint8_t, 17> palette{};
  std::array<pc::DacEntry, 16> dac{};
  dos::Registers regs;
  // when the palette and DAC registers 0-15 are read through interrupt 10h,
  regs.ax = 0x1009;
  regs.es = dos::DSeg();
  regs.dx = dos::Ofs(palette);
  dos::Intr(0x10, regs);
  regs.ax = 0x1017;
  regs.bx = 0;
  regs.cx = 16;
  regs.dx = dos::Ofs(dac);
  dos::Intr(0x10, regs);
  // then the buffers hold the adapter's tables,
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(palette[i], vga().PaletteRegister(i)) << i;
    EXPECT_EQ(dac[i], vga().Dac(i)) << i;
  }
  EXPECT_EQ(palette[6], 0x14);
  EXPECT_EQ(palette[16], vga().Overscan());
  // and setting from changed buffers changes the adapter.
  palette[2] = 0x3F;
  palette[16] = 0x07;
  dac[3] = {1, 2, 3};
  regs.ax = 0x1002;
  regs.dx = dos::Ofs(palette);
  dos::Intr(0x10, regs);
  regs.ax = 0x1012;
  regs.dx = dos::Ofs(dac);
  dos::Intr(0x10, regs);
  EXPECT_EQ(vga().PaletteRegister(2), 0x3F);
  EXPECT_EQ(vga().Overscan(), 0x07);
  EXPECT_EQ(vga().Dac(3), (pc::DacEntry{1, 2, 3}));
}

TEST_F(DosTest, OtherInterruptsDoNothing) {
  for (int interrupt : {0x00, 0x11, 0x13, 0x16, 0x21, 0x33, 0xFF}) {
    dos::Registers regs;
    regs.ax = 0x1000;
    regs.bx = 0x3F00;  // palette register 0 := 3Fh, were it the video BIOS
    dos::Intr(static_cast<std::uint8_t>(interrupt), regs);
    EXPECT_EQ(vga().PaletteRegister(0), 0x00) << interrupt;
    EXPECT_EQ(regs.ax, 0x1000);
    EXPECT_EQ(regs.bx, 0x3F00);
  }
}

TEST_F(DosTest, OffsetsNameOneBufferEachAndResolveOnlyInsideIt) {
  std::array<std::uint8_t, 17> a{};
  std::array<std::uint8_t, 48> b{};
  std::vector<std::uint8_t> c(5);
  // Given three registered buffers,
  const std::uint16_t ofsA = dos::Ofs(a);
  const std::uint16_t ofsB = dos::Ofs(b);
  const std::uint16_t ofsC = dos::Ofs(c);
  // then each keeps its offset, none is 0 and their ranges do not overlap,
  EXPECT_EQ(dos::Ofs(a), ofsA);
  EXPECT_EQ(dos::Ofs(std::span<std::uint8_t>(b)), ofsB);
  for (std::uint16_t ofs : {ofsA, ofsB, ofsC}) EXPECT_NE(ofs, 0);
  EXPECT_TRUE(ofsA + 17 <= ofsB || ofsB + 48 <= ofsA);
  EXPECT_TRUE(ofsB + 48 <= ofsC || ofsC + 5 <= ofsB);
  EXPECT_TRUE(ofsA + 5 <= ofsC || ofsC + 17 <= ofsA);
  // and the BIOS reaches exactly the ranges inside one of them.
  const std::uint16_t seg = dos::DSeg();
  struct Case {
    const char* name;
    std::uint16_t segment, offset;
    std::size_t count;
    std::uint8_t* expected;
  };
  const Case cases[] = {
      {"whole buffer", seg, ofsA, 17, a.data()},
      {"inside", seg, static_cast<std::uint16_t>(ofsB + 10), 38, b.data() + 10},
      {"last byte", seg, static_cast<std::uint16_t>(ofsC + 4), 1, c.data() + 4},
      {"one byte too many", seg, ofsA, 18, nullptr},
      {"runs past the end", seg, static_cast<std::uint16_t>(ofsB + 40), 9, nullptr},
      {"just past the end", seg, static_cast<std::uint16_t>(ofsC + 5), 1, nullptr},
      {"before the first buffer", seg, 0, 1, nullptr},
      {"another segment", static_cast<std::uint16_t>(seg + 1), ofsA, 1, nullptr},
      {"segment A000h", 0xA000, ofsA, 1, nullptr},
      {"nothing", seg, ofsA, 0, nullptr},
      {"huge", seg, ofsA, 0x30000, nullptr},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Resolve(k.segment, k.offset, k.count), k.expected) << k.name;
}

TEST_F(DosTest, ReusedMemoryAndLateBuffersAreNotReached) {
  std::array<std::uint8_t, 32> block{};
  // Given a buffer registered as its first half,
  const std::uint16_t half = dos::Ofs(std::span<std::uint8_t>(block.data(), 16));
  ASSERT_NE(Resolve(dos::DSeg(), half, 16), nullptr);
  // when the same memory is registered again as a larger buffer,
  const std::uint16_t whole = dos::Ofs(block);
  // then only the new offset reaches it.
  EXPECT_NE(whole, half);
  EXPECT_EQ(Resolve(dos::DSeg(), half, 16), nullptr);
  EXPECT_EQ(Resolve(dos::DSeg(), whole, 32), block.data());
  // A buffer that does not fit into what is left of the segment, and an empty one, get 0.
  std::vector<std::uint8_t> large(40000), second(40000);
  EXPECT_NE(dos::Ofs(large), 0);
  EXPECT_EQ(dos::Ofs(second), 0);
  EXPECT_EQ(dos::Ofs(std::span<std::uint8_t>()), 0);
  EXPECT_EQ(Resolve(dos::DSeg(), 0, 1), nullptr);
  std::vector<std::uint8_t> tooLarge(0x10000);
  EXPECT_EQ(dos::Ofs(tooLarge), 0);
  // A fresh runtime starts with no buffers.
  pc.FreshRuntime();
  EXPECT_EQ(Resolve(dos::DSeg(), whole, 1), nullptr);
}

TEST_F(DosTest, RefusedBufferLeavesAdapterAndBufferAlone) {
  std::array<std::uint8_t, 17> palette{};
  palette.fill(0x2A);
  dos::Registers regs;
  regs.ax = 0x1002;
  regs.es = dos::DSeg();
  // An offset the program never got from Ofs:
  regs.dx = static_cast<std::uint16_t>(dos::Ofs(palette) + 1);
  dos::Intr(0x10, regs);
  EXPECT_EQ(vga().PaletteRegister(0), 0x00);
  regs.ax = 0x1009;
  dos::Intr(0x10, regs);
  for (std::uint8_t byte : palette) EXPECT_EQ(byte, 0x2A);
}

}  // namespace
