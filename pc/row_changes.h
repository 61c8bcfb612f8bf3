// Which rows of a screen's memory have changed since a reader last scanned them out. Every
// write stamps the row it touches with the current epoch; a reader takes a fresh epoch when it
// scans out (Mark) and later asks which rows bear a stamp from that epoch on. A change that
// affects every row (a mode switch, the palette, the DAC, the display start) stamps them all at
// once. Any number of readers keep epochs of their own; a reader that never looked (epoch 0)
// sees every row as changed.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

template <int Rows>
class RowChanges {
 public:
  void Touch(int row) { stamps_[static_cast<std::size_t>(row)] = epoch_; }
  void TouchAll() { all_ = epoch_; }

  // The epoch to keep for the scan-out done now: every row touched from here on compares
  // as changed since it.
  std::uint32_t Mark() const { return ++epoch_; }
  bool ChangedSince(int row, std::uint32_t since) const {
    return stamps_[static_cast<std::size_t>(row)] >= since || all_ >= since;
  }

 private:
  std::array<std::uint32_t, Rows> stamps_{};
  std::uint32_t all_ = 0;
  // Taking an epoch is the reader's bookkeeping and changes nothing the screen shows.
  mutable std::uint32_t epoch_ = 1;
};

}  // namespace pc
