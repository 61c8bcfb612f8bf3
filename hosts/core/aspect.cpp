#include "hosts/core/aspect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace hosts {

int AspectZoom(int windowWidth, int windowHeight) {
  return std::max(1, std::min(windowWidth / kAspectWidth, windowHeight / kAspectHeight));
}

void StretchToAspect(const pc::Frame& frame, int zoom, pc::Frame& out) {
  zoom = std::max(zoom, 1);
  const int width = frame.width * zoom;
  const int height = kAspectHeight * zoom;
  out.Resize(width, height);
  out.border = frame.border;
  if (frame.width < 1 || frame.height < 1) return;
  // The whole-zoomed picture has `zoomed` rows, row r showing native row r / repeat.
  const int repeat = std::max(1, height / frame.height);
  const int zoomed = frame.height * repeat;
  for (int y = 0; y < height; ++y) {
    // Shown row y covers rows y * zoomed / height to (y + 1) * zoomed / height of the zoomed
    // picture, which is at most two of them (zoomed <= height): it takes them by their share,
    // so an edge greys one shown row at most.
    const std::int64_t start = static_cast<std::int64_t>(y) * zoomed;
    const std::int64_t end = start + zoomed;
    const std::int64_t r0 = start / height;
    const std::int64_t boundary = (r0 + 1) * height;
    const int weight =
        end <= boundary ? 0 : static_cast<int>(((end - boundary) * 256 + zoomed / 2) / zoomed);
    const int a = static_cast<int>(std::min<std::int64_t>(r0, zoomed - 1)) / repeat;
    const int b = static_cast<int>(std::min<std::int64_t>(r0 + 1, zoomed - 1)) / repeat;
    const pc::Rgb* rowA = &frame.pixels[static_cast<std::size_t>(a) * frame.width];
    const pc::Rgb* rowB = &frame.pixels[static_cast<std::size_t>(b) * frame.width];
    pc::Rgb* dst = &out.pixels[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < frame.width; ++x) {
      pc::Rgb rgb = rowA[x];
      if (weight == 256) {
        rgb = rowB[x];
      } else if (weight != 0 && rowB[x] != rgb) {
        const pc::Rgb p = rowA[x], q = rowB[x];
        auto mix = [&](int shift) {
          const int u = static_cast<int>((p >> shift) & 255),
                    v = static_cast<int>((q >> shift) & 255);
          return static_cast<pc::Rgb>((u * (256 - weight) + v * weight + 128) >> 8) << shift;
        };
        rgb = mix(16) | mix(8) | mix(0);
      }
      for (int k = 0; k < zoom; ++k) dst[x * zoom + k] = rgb;
    }
  }
}

}  // namespace hosts
