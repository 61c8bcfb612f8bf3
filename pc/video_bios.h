// The video BIOS palette functions of interrupt 10h, AH = 10h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/vga_adapter.h"

namespace pc {

// The register record of a software interrupt: AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_cl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
  void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_dl(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0xFF00) | v); }
  void set_dh(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0x00FF) | (v << 8)); }
};

// How the BIOS reaches a buffer named by a segment and an offset: the program's memory, as far
// as it is known. Returns the bytes [offset, offset + count) of that segment, or null when they
// are not all inside one buffer of the program; the BIOS then touches nothing.
class RealModeMemory {
 public:
  virtual ~RealModeMemory() = default;
  virtual std::uint8_t* Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) = 0;
};

// Interrupt 10h. Handles AH = 10h with these subfunctions in AL; everything else does nothing:
//   00h  palette register BL := BH (BL above 0Fh: nothing)
//   02h  palette registers 0-15 and the overscan register := the 17 bytes at ES:DX
//   09h  the 17 bytes at ES:DX := palette registers 0-15 and the overscan register
//   10h  DAC register BL := red DH, green CH, blue CL
//   12h  CX DAC registers from BL on := the 3 * CX bytes (red, green, blue) at ES:DX
//   17h  the 3 * CX bytes at ES:DX := CX DAC registers from BL on
// As on the adapter, the DAC register number is 8 bits wide: BH plays no part, and a block
// that runs past register 255 continues at register 0. Levels keep their low 6 bits. A buffer
// that `memory` does not resolve leaves the adapter and the buffer untouched; CX = 0 touches
// nothing. No register of the record changes.
void VideoBios(VgaAdapter& vga, Registers& regs, RealModeMemory& memory);

}  // namespace pc
