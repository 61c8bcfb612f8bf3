// Fuzzes the video BIOS palette functions with random register records, through dos::Intr on
// buffers the program registered and directly on buffers of exactly the asked size. Whatever
// the registers say, the BIOS touches no byte outside a registered buffer (the buffers are
// separate allocations, so the address sanitizer sees any stray access), changes a buffer only
// for the read functions (09h, 17h) and only in the range they name, keeps the record as it
// was, and leaves 6-bit palette and DAC values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "pc/video_bios.h"
#include "platform/dos.h"
#include "tests/support/test_host.h"

namespace {

using Input = fuzz_support::FuzzInput;

// A memory that hands out a fresh allocation of exactly the size asked for, and notes it.
class ExactMemory : public pc::RealModeMemory {
 public:
  std::vector<std::unique_ptr<std::uint8_t[]>> given;
  std::vector<std::size_t> counts;
  std::uint8_t* Resolve(std::uint16_t, std::uint16_t, std::size_t count) override {
    given.push_back(std::make_unique<std::uint8_t[]>(count));
    counts.push_back(count);
    return given.back().get();
  }
};

void CheckAdapter(const pc::VgaAdapter& vga) {
  for (int i = 0; i < 16; ++i) {
    if (vga.PaletteRegister(i) > 0x3F) __builtin_trap();
  }
  for (int i = 0; i < 256; ++i) {
    const pc::DacEntry e = vga.Dac(i);
    if (e.r > 63 || e.g > 63 || e.b > 63) __builtin_trap();
  }
}

bool Same(const pc::Registers& a, const pc::Registers& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One machine for all inputs; the adapter and the registered buffers start afresh with each.
  static testing_support::AttachedMachine pc;
  pc.machine->Vga().Reset();
  pc.FreshRuntime();
  Input in{data, size};
  // Up to four buffers of the program, of sizes from the input, registered in the data segment.
  std::vector<std::vector<std::uint8_t>> buffers;
  std::vector<std::uint16_t> offsets;
  const int count = in.Byte() % 5;
  for (int i = 0; i < count; ++i) {
    buffers.emplace_back(in.Word() % 1024 + 1, static_cast<std::uint8_t>(0xA5 + i));
    offsets.push_back(dos::Ofs(std::span<std::uint8_t>(buffers.back())));
  }
  while (in.More()) {
    pc::Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x1000 | in.Byte());  // AH = 10h, AL from the input
    if (in.Byte() & 1) regs.ax = in.Word();                    // now and then any function
    regs.bx = in.Word();
    regs.cx = in.Word();
    const std::uint8_t place = in.Byte();
    // ES:DX: a registered buffer, moved by a few bytes, or anywhere.
    regs.es = place & 1 ? dos::DSeg() : in.Word();
    regs.dx = !offsets.empty() && (place & 2)
                  ? static_cast<std::uint16_t>(offsets[(place >> 2) % offsets.size()] +
                                               static_cast<std::int8_t>(in.Byte()))
                  : in.Word();
    if (place & 0x80) {
      // Directly, on memory of exactly the asked size: the BIOS asks for what it uses.
      ExactMemory memory;
      pc::Registers before = regs;
      pc::VideoBios(pc.machine->Vga(), regs, memory);
      if (!Same(before, regs)) __builtin_trap();
      for (const std::size_t asked : memory.counts) {
        if (asked != 17 && asked != std::size_t{3} * regs.cx) __builtin_trap();
      }
    } else {
      const std::vector<std::vector<std::uint8_t>> copies = buffers;
      const pc::Registers before = regs;
      dos::Intr(0x10, regs);
      if (!Same(before, regs)) __builtin_trap();
      const bool reads = regs.ah() == 0x10 && (regs.al() == 0x09 || regs.al() == 0x17);
      const std::size_t span = regs.al() == 0x09 ? 17 : std::size_t{3} * regs.cx;
      for (std::size_t b = 0; b < buffers.size(); ++b) {
        for (std::size_t i = 0; i < buffers[b].size(); ++i) {
          if (buffers[b][i] == copies[b][i]) continue;
          // Only a read function writes, and only inside the range at ES:DX.
          const std::size_t at = offsets[b] + i;
          if (!reads || regs.es != dos::DSeg() || at < regs.dx || at >= regs.dx + span)
            __builtin_trap();
        }
      }
    }
    CheckAdapter(pc.machine->Vga());
  }
  return 0;
}
