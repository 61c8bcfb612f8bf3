// Which parts of a screen's memory have changed since a reader last scanned them out. A screen
// divides its memory into `Parts` equal parts (rows, or pieces of rows); every write stamps the
// parts it touches with the current epoch; a reader takes a fresh epoch when it scans out (Mark)
// and later asks which parts bear a stamp from that epoch on. A change that affects every part
// (a mode switch, the palette, the DAC, the display start) stamps them all at once. Any number
// of readers keep epochs of their own; a reader that never looked (epoch 0) sees every part as
// changed.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

template <int Parts>
class ChangeStamps {
 public:
  void Touch(int part) { stamps_[static_cast<std::size_t>(part)] = epoch_; }
  // Parts first .. last, both included.
  void Touch(int first, int last) {
    for (int part = first; part <= last; ++part) Touch(part);
  }
  void TouchAll() { all_ = epoch_; }

  // The epoch to keep for the scan-out done now: every part touched from here on compares
  // as changed since it.
  std::uint32_t Mark() const { return ++epoch_; }
  // Whether everything changed at once since `since`; then every part counts as changed.
  bool AllChangedSince(std::uint32_t since) const { return all_ >= since; }
  // Whether the part itself was written since `since`, apart from changes to everything.
  bool TouchedSince(int part, std::uint32_t since) const {
    return stamps_[static_cast<std::size_t>(part)] >= since;
  }

 private:
  std::array<std::uint32_t, Parts> stamps_{};
  std::uint32_t all_ = 0;
  // Taking an epoch is the reader's bookkeeping and changes nothing the screen shows.
  mutable std::uint32_t epoch_ = 1;
};

}  // namespace pc
