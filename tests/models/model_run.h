// Helpers for the loop-model tests: one run of the model linked into the test, the way the
// workbench's plotter makes it.
#pragma once

#include <cstdint>
#include <vector>

#include "workbench/model.h"

namespace model_testing {

// ModelReset, then ModelStep(k) for k = 0 .. count - 1; the returned outputs.
inline std::vector<double> RunSamples(int count) {
  ModelReset();
  std::vector<double> y;
  y.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) y.push_back(ModelStep(k).Value());
  return y;
}

// Presses the function key with scan code `key` `times` times.
inline void Press(std::uint8_t key, int times = 1) {
  for (int i = 0; i < times; ++i) ModelKey(key);
}

inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80;

}  // namespace model_testing
