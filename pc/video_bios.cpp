/*
 * Moves colour data between the adapter, the register record and a program buffer at ES:DX.
 * VideoBios tests AH, then picks by AL: the calls for one register run in place, while the table
 * and block calls go to helpers. Each helper resolves its whole buffer first and returns before
 * any transfer when that gives null, so no table is left half copied.
 */
#include "pc/video_bios.h"

namespace pc {

namespace {

constexpr std::size_t kPaletteBytes = 17;  // 16 palette registers, then overscan

void SetAllPalette(VgaAdapter& vga, const Registers& regs, RealModeMemory& memory) {
  const std::uint8_t* buffer = memory.Resolve(regs.es, regs.dx, kPaletteBytes);
  if (!buffer) return;
  for (int i = 0; i < 16; ++i) vga.SetPaletteRegister(i, buffer[i]);
  vga.SetOverscan(buffer[16]);
}

void ReadAllPalette(const VgaAdapter& vga, const Registers& regs, RealModeMemory& memory) {
  std::uint8_t* buffer = memory.Resolve(regs.es, regs.dx, kPaletteBytes);
  if (!buffer) return;
  for (int i = 0; i < 16; ++i) buffer[i] = vga.PaletteRegister(i);
  buffer[16] = vga.Overscan();
}

void SetDacBlock(VgaAdapter& vga, const Registers& regs, RealModeMemory& memory) {
  if (regs.cx == 0) return;
  // The product is formed in size_t, so CX = 65535 asks for 196605 bytes instead of wrapping to a
  // small count that might resolve.
  const std::uint8_t* buffer = memory.Resolve(regs.es, regs.dx, std::size_t{3} * regs.cx);
  if (!buffer) return;
  // The mask wraps the register number while the buffer runs on: BL = 250 with CX = 10 sets
  // registers 250 to 255, then 0 to 3.
  for (std::size_t i = 0; i < regs.cx; ++i, buffer += 3)
    vga.SetDac(static_cast<int>((regs.bl() + i) & 255), {buffer[0], buffer[1], buffer[2]});
}

void ReadDacBlock(const VgaAdapter& vga, const Registers& regs, RealModeMemory& memory) {
  if (regs.cx == 0) return;
  std::uint8_t* buffer = memory.Resolve(regs.es, regs.dx, std::size_t{3} * regs.cx);
  if (!buffer) return;
  for (std::size_t i = 0; i < regs.cx; ++i, buffer += 3) {
    const DacEntry e = vga.Dac(static_cast<int>((regs.bl() + i) & 255));
    buffer[0] = e.r;
    buffer[1] = e.g;
    buffer[2] = e.b;
  }
}

}  // namespace

void VideoBios(VgaAdapter& vga, Registers& regs, RealModeMemory& memory) {
  if (regs.ah() != 0x10) return;
  switch (regs.al()) {
    case 0x00:
      if (regs.bl() < 16) vga.SetPaletteRegister(regs.bl(), regs.bh());
      break;
    case 0x02:
      SetAllPalette(vga, regs, memory);
      break;
    case 0x09:
      ReadAllPalette(vga, regs, memory);
      break;
    case 0x10:
      vga.SetDac(regs.bl(), {regs.dh(), regs.ch(), regs.cl()});
      break;
    case 0x12:
      SetDacBlock(vga, regs, memory);
      break;
    case 0x17:
      ReadDacBlock(vga, regs, memory);
      break;
    default:
      break;
  }
}

}  // namespace pc
