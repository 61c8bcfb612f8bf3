#include "hosts/outputs/gif_lzw.h"

#include <algorithm>

namespace hosts {

namespace {

// Codes packed low bit first into sub-blocks.
class BlockWriter {
 public:
  explicit BlockWriter(std::vector<std::uint8_t>& blocks) : blocks_(blocks) { blocks_.clear(); }

  void Put(unsigned code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  void Finish() {
    if (count_ > 0) Byte(static_cast<std::uint8_t>(bits_));
    if (!blocks_.empty()) blocks_[lengthAt_] = static_cast<std::uint8_t>(inBlock_);
  }

 private:
  void Byte(std::uint8_t byte) {
    if (inBlock_ == 255 || blocks_.empty()) {
      if (!blocks_.empty()) blocks_[lengthAt_] = 255;
      lengthAt_ = blocks_.size();
      blocks_.push_back(0);
      inBlock_ = 0;
    }
    blocks_.push_back(byte);
    ++inBlock_;
  }

  std::vector<std::uint8_t>& blocks_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  std::size_t lengthAt_ = 0;
  int inBlock_ = 0;
};

}  // namespace

void GifLzw::Compress(const std::uint8_t* indices, std::size_t count, int minCodeSize,
                      std::vector<std::uint8_t>& blocks) {
  const unsigned alphabet = 1u << minCodeSize;
  const unsigned clear = alphabet;
  const unsigned end = clear + 1;
  next_.resize(static_cast<std::size_t>(kMaxCodes) * alphabet);
  BlockWriter out(blocks);
  unsigned width = static_cast<unsigned>(minCodeSize) + 1;
  unsigned free = end + 1;
  // The strings of one index have no followers yet.
  std::fill(next_.begin(), next_.begin() + static_cast<std::ptrdiff_t>(alphabet) * alphabet, 0);
  out.Put(clear, static_cast<int>(width));
  if (count == 0) {
    out.Put(end, static_cast<int>(width));
    out.Finish();
    return;
  }
  std::uint16_t* const table = next_.data();
  // The codes of the runs of one index (runs_[index * kMaxCodes + n]: n + 1 times the index),
  // known up to runsKnown_[index]: a run is followed through them in one step, not pixel by
  // pixel through the table.
  runs_.resize(static_cast<std::size_t>(kMaxCodes) * alphabet);
  runsKnown_.assign(alphabet, 1);
  for (unsigned index = 0; index < alphabet; ++index) {
    runs_[static_cast<std::size_t>(index) * kMaxCodes] = static_cast<std::uint16_t>(index);
  }
  unsigned current = indices[0];
  // While `current` is a run of one index: its length.
  std::size_t runLength = 1;
  std::size_t i = 1;
  while (i < count) {
    const unsigned index = indices[i];
    if (runLength > 0 && index == indices[i - 1]) {
      // The run goes on: as far as the pixels and the known runs reach.
      const std::size_t known = runsKnown_[index];
      std::size_t length = runLength;
      while (length < known && i < count && indices[i] == index) {
        ++length;
        ++i;
      }
      if (length > runLength) {
        runLength = length;
        current = runs_[static_cast<std::size_t>(index) * kMaxCodes + length - 1];
        continue;
      }
    }
    std::uint16_t& follower = table[current * alphabet + index];
    if (follower != 0) {
      current = follower;
      runLength = 0;
      ++i;
      continue;
    }
    out.Put(current, static_cast<int>(width));
    if (free < kMaxCodes - 1) {
      // A new string: the current one and this index. Its own followers start empty.
      follower = static_cast<std::uint16_t>(free);
      if (runLength > 0 && index == indices[i - 1]) {
        // One index longer than the longest run known of it.
        runs_[static_cast<std::size_t>(index) * kMaxCodes + runLength] =
            static_cast<std::uint16_t>(free);
        runsKnown_[index] = runLength + 1;
      }
      std::fill_n(table + static_cast<std::size_t>(free) * alphabet, alphabet, 0);
      ++free;
      if (free > (1u << width) && width < 12) ++width;
    } else {
      // The table is full: start again, as a decoder does at the clear code.
      out.Put(clear, static_cast<int>(width));
      width = static_cast<unsigned>(minCodeSize) + 1;
      free = end + 1;
      std::fill(table, table + static_cast<std::ptrdiff_t>(alphabet) * alphabet, 0);
      std::fill(runsKnown_.begin(), runsKnown_.end(), 1);
    }
    current = index;
    runLength = 1;
    ++i;
  }
  out.Put(current, static_cast<int>(width));
  // A decoder adds a string for the last code too, and reads on with a wider code once the
  // table reaches the width's limit.
  if (free >= (1u << width) && width < 12) ++width;
  out.Put(end, static_cast<int>(width));
  out.Finish();
}

}  // namespace hosts
