#include "platform/dos.h"

#include <functional>
#include <vector>

#include "platform/machine_access.h"

namespace dos {

namespace {

constexpr std::uint16_t kDataSegment = 0x1000;
// Offsets start above 0 and on 16-byte boundaries, so that a stray 0 names nothing.
constexpr std::uint32_t kFirstOffset = 0x10;
constexpr std::uint32_t kSegmentBytes = 0x10000;

struct Buffer {
  std::uint8_t* data;
  std::size_t size;
  std::uint32_t offset;
};

class Buffers : public pc::RealModeMemory {
 public:
  std::uint16_t Register(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return 0;
    const std::less<const std::uint8_t*> before;
    for (auto it = table_.begin(); it != table_.end();) {
      if (it->data == buffer.data() && it->size == buffer.size())
        return static_cast<std::uint16_t>(it->offset);
      const bool overlaps = before(it->data, buffer.data() + buffer.size()) &&
                            before(buffer.data(), it->data + it->size);
      it = overlaps ? table_.erase(it) : it + 1;
    }
    if (buffer.size() > kSegmentBytes - next_) return 0;
    table_.push_back({buffer.data(), buffer.size(), next_});
    const std::uint16_t offset = static_cast<std::uint16_t>(next_);
    next_ = (next_ + static_cast<std::uint32_t>(buffer.size()) + 15) & ~std::uint32_t{15};
    return offset;
  }

  std::uint8_t* Resolve(std::uint16_t segment, std::uint16_t offset, std::size_t count) override {
    if (segment != kDataSegment || count == 0) return nullptr;
    for (const Buffer& b : table_) {
      if (offset >= b.offset && offset - b.offset <= b.size &&
          count <= b.size - (offset - b.offset))
        return b.data + (offset - b.offset);
    }
    return nullptr;
  }

  void Clear() {
    table_.clear();
    next_ = kFirstOffset;
  }

 private:
  std::vector<Buffer> table_;
  std::uint32_t next_ = kFirstOffset;
};

Buffers buffers;

}  // namespace

void Intr(std::uint8_t interrupt, Registers& regs) {
  if (interrupt == 0x10) pc::VideoBios(platform::Pc().Vga(), regs, buffers);
}

std::uint16_t DSeg() {
  return kDataSegment;
}

std::uint16_t Ofs(std::span<std::uint8_t> buffer) {
  return buffers.Register(buffer);
}

namespace internal {
pc::RealModeMemory& Memory() {
  return buffers;
}
void ResetState() {
  buffers.Clear();
}
}  // namespace internal

}  // namespace dos
