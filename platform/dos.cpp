/*
 * Gives program buffers 16-bit addresses and passes interrupt 10h to the video BIOS. Ofs enters a
 * host span in the runtime's table and returns its offset; Intr hands that table to the BIOS,
 * which resolves segment and offset back to a host pointer. Ofs must therefore run before the Intr
 * that uses its result.
 */
#include "platform/dos.h"

#include <functional>
#include <vector>

#include "platform/runtime.h"

namespace dos {

namespace {

constexpr std::uint16_t kDataSegment = 0x1000;
constexpr std::uint32_t kSegmentBytes = 0x10000;

internal::Buffers& Table() {
  return platform::Rt().dosBuffers;
}

}  // namespace

namespace internal {

std::uint16_t Buffers::Register(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 0;
  const std::less<const std::uint8_t*> before;
  for (auto it = table_.begin(); it != table_.end();) {
    if (it->data == buffer.data() && it->size == buffer.size())
      return static_cast<std::uint16_t>(it->offset);
    // std::less gives a total order even for pointers into unrelated arrays, which a plain < does
    // not promise. Buffers that merely touch do not overlap.
    const bool overlaps = before(it->data, buffer.data() + buffer.size()) &&
                          before(buffer.data(), it->data + it->size);
    it = overlaps ? table_.erase(it) : it + 1;
  }
  if (buffer.size() > kSegmentBytes - next_) return 0;
  table_.push_back({buffer.data(), buffer.size(), next_});
  const std::uint16_t offset = static_cast<std::uint16_t>(next_);
  // Rounds up to a multiple of 16: 17 bytes at 0x10 move next_ to 0x30.
  next_ = (next_ + static_cast<std::uint32_t>(buffer.size()) + 15) & ~std::uint32_t{15};
  return offset;
}

std::uint8_t* Buffers::Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) {
  if (segment != kDataSegment || count == 0) return nullptr;
  for (const Buffer& b : table_) {
    if (offset >= b.offset && offset - b.offset <= b.size && count <= b.size - (offset - b.offset))
      return b.data + (offset - b.offset);
  }
  return nullptr;
}

pc::RealModeMemory& Memory() {
  return Table();
}

}  // namespace internal

void Intr(std::uint8_t interrupt, Registers& regs) {
  if (interrupt == 0x10) pc::VideoBios(platform::Pc().Vga(), regs, Table());
}

std::uint16_t DSeg() {
  return kDataSegment;
}

std::uint16_t Ofs(std::span<std::uint8_t> buffer) {
  return Table().Register(buffer);
}

}  // namespace dos
