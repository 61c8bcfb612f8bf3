// The PC's character tables in code page 437 order: 8 x 8 (the graphics modes' text and the
// graphics library's built-in font) and 8 x 16 (the VGA text screen). Bit 7 of a row byte is
// the leftmost pixel.
#pragma once

#include <cstdint>

namespace pc {

extern const std::uint8_t kFont8x8[256][8];
extern const std::uint8_t kFont8x16[256][16];

}  // namespace pc
