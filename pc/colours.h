// The 16 standard colours of the EGA and VGA, once: the text screen's attribute colours, the
// first DAC registers after the mode switch and what the front ends match colours against.
#pragma once

#include <array>
#include <cstdint>

#include "pc/frame.h"

namespace pc {

struct DacEntry {
  std::uint8_t r = 0, g = 0, b = 0;  // 6-bit levels, 0..63
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

// A 6-bit DAC level as an 8-bit level: level * 255 / 63 rounded to the nearest integer, so
// that 0 stays 0, 63 becomes 255 and the EGA levels 21 and 42 become 85 and 170.
constexpr unsigned DacLevelTo8Bit(unsigned level) {
  return ((level & 63) * 255 + 31) / 63;
}

constexpr Rgb DacToRgb(DacEntry e) {
  return MakeRgb(DacLevelTo8Bit(e.r), DacLevelTo8Bit(e.g), DacLevelTo8Bit(e.b));
}

// The 16 colours in 6-bit levels 0, 21, 42 and 63 (brown has green 21).
inline constexpr std::array<DacEntry, 16> kStandardColours = {
    DacEntry{0, 0, 0},    DacEntry{0, 0, 42},   DacEntry{0, 42, 0},   DacEntry{0, 42, 42},
    DacEntry{42, 0, 0},   DacEntry{42, 0, 42},  DacEntry{42, 21, 0},  DacEntry{42, 42, 42},
    DacEntry{21, 21, 21}, DacEntry{21, 21, 63}, DacEntry{21, 63, 21}, DacEntry{21, 63, 63},
    DacEntry{63, 21, 21}, DacEntry{63, 21, 63}, DacEntry{63, 63, 21}, DacEntry{63, 63, 63}};

// Standard colour `index` (taken modulo 16) as the DAC shows it.
constexpr Rgb StandardColour(int index) {
  return DacToRgb(kStandardColours[static_cast<std::size_t>(index & 15)]);
}

}  // namespace pc
