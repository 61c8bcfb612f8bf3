// A fixed table of blocks of one kind, addressed by block numbers counted from 1, the way the
// loop models name their blocks (Integrators[1], Lags[1]).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <typename Block, std::size_t Capacity>
struct BlockTable {
  static_assert(Capacity >= 1 && Capacity <= 255, "block numbers are 8 bits, counted from 1");
  static constexpr std::size_t capacity = Capacity;

  std::array<Block, Capacity> entries{};

  // n runs from 1 to Capacity; the blocks check nothing, so neither does the table.
  Block& operator[](std::uint8_t n) { return entries[static_cast<std::size_t>(n) - 1]; }
  const Block& operator[](std::uint8_t n) const { return entries[static_cast<std::size_t>(n) - 1]; }
};
