// Dos: the software-interrupt call of the programs, and the segment:offset addresses by which
// they hand buffers to the BIOS.
//
// A program never puts a host pointer into a 16-bit register. It names a buffer by DSeg() in
// ES and Ofs(buffer) in DX; Ofs registers the buffer under an offset of its own in the data
// segment, and the BIOS reaches only ranges that lie wholly inside one registered buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "pc/video_bios.h"

namespace dos {

using Registers = pc::Registers;

// Software interrupt `interrupt` with the register record: 10h is the video BIOS (its palette
// functions); every other interrupt does nothing.
void Intr(std::uint8_t interrupt, Registers& regs);

// The program's data segment.
std::uint16_t DSeg();

// The offset in the data segment under which `buffer` is registered. The same buffer (same
// start and size) keeps its offset; registering it makes earlier buffers that overlap it
// unreachable, since their memory has been reused. Offsets are never handed out twice, and 0
// is no buffer's: an empty buffer, or one that no longer fits into the 64 KiB segment, gets 0,
// which the BIOS refuses. A buffer must live as long as its offset is used.
std::uint16_t Ofs(std::span<std::uint8_t> buffer);
template <typename T, std::size_t N>
std::uint16_t Ofs(std::array<T, N>& buffer) {
  static_assert(std::is_trivially_copyable_v<T>, "a BIOS buffer holds plain bytes");
  return Ofs(
      std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()), sizeof(T) * N));
}

namespace internal {
// The program's memory as the BIOS sees it: the registered buffers of DSeg() (held by the
// platform's Runtime).
class Buffers : public pc::RealModeMemory {
 public:
  // The offset of `buffer`, registering it first (see Ofs).
  std::uint16_t Register(std::span<std::uint8_t> buffer);
  std::uint8_t* Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) override;

 private:
  // Offsets start above 0 and on 16-byte boundaries, so that a stray 0 names nothing.
  static constexpr std::uint32_t kFirstOffset = 0x10;
  struct Buffer {
    std::uint8_t* data;
    std::size_t size;
    std::uint32_t offset;
  };
  std::vector<Buffer> table_;
  std::uint32_t next_ = kFirstOffset;
};
// The attached runtime's buffers.
pc::RealModeMemory& Memory();
}  // namespace internal

}  // namespace dos
