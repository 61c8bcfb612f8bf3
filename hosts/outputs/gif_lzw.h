// The LZW compression of a GIF image's colour indices, as GIF89a defines it: variable-width
// codes from one bit more than the minimum code size up to 12 bits, a clear code when the
// table is full, the end code, the bits packed low first into sub-blocks of up to 255 bytes.
// Built for the few colours of this PC's screens and the long runs of a stored frame's
// transparent index: the table of strings is indexed by code and next index directly, so that
// each pixel costs one look-up (giflib hashes each one).
#pragma once

#include <cstdint>
#include <vector>

namespace hosts {

class GifLzw {
 public:
  // Compresses `count` indices, each below 1 << `minCodeSize` (2 to 8), into `blocks`: the
  // sub-blocks of the image data, each its length byte and its bytes, without the code size
  // byte before them and the empty block after them.
  void Compress(const std::uint8_t* indices, std::size_t count, int minCodeSize,
                std::vector<std::uint8_t>& blocks);

 private:
  static constexpr int kMaxCodes = 4096;
  // The code of each string followed by each index, 0 for none yet (no string has code 0: the
  // strings of one index are codes 0 to 2^minCodeSize - 1 and are never followed by them).
  std::vector<std::uint16_t> next_;
  std::vector<std::uint16_t> runs_;
  std::vector<std::size_t> runsKnown_;
};

}  // namespace hosts
