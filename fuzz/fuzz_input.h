// The fuzzer's bytes read in order, as the targets take their operations from them: past the
// end every byte reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_support {

struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;

  bool More() const { return pos < size; }
  std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  // Two bytes, the low one first.
  std::uint16_t Word() {
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
};

}  // namespace fuzz_support
