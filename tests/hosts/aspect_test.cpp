// Every screen at 4:3 through the shared stretch.
#include "hosts/core/aspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

pc::Frame Stripes(int width, int height, const std::function<pc::Rgb(int, int)>& colour) {
  pc::Frame frame;
  frame.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      frame.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
  }
  return frame;
}

int Red(pc::Rgb rgb) {
  return static_cast<int>((rgb >> 16) & 255);
}

// Each pixel carries its own origin, the row in red and the column in green, so a stretched pixel
// shows which native row and column it came from.
TEST(StretchToAspect, EveryScreenFillsFourToThreeWithSharpColumns) {
  for (const int height : {200, 400, 480}) {
    for (const int zoom : {1, 2, 3}) {
      const pc::Frame frame = Stripes(64, height, [](int x, int y) {
        // The modulo keeps the row within a byte. Where it wraps, between rows 250 and 251, red
        // drops from 250 to 0, so the range check below accepts nearly any blend there.
        return pc::MakeRgb(static_cast<std::uint8_t>(y % 251), static_cast<std::uint8_t>(x), 7);
      });
      pc::Frame out;
      hosts::StretchToAspect(frame, zoom, out);
      ASSERT_EQ(out.width, 64 * zoom);
      ASSERT_EQ(out.height, 480 * zoom);
      for (int y = 0; y < out.height; ++y) {
        // Columns: each native column `zoom` times, unblended.
        for (int x = 0; x < out.width; ++x) {
          ASSERT_EQ((out.At(x, y) >> 8) & 255, static_cast<pc::Rgb>(x / zoom)) << x << "," << y;
        }
        // Rows: a blend of at most two neighbouring native rows near the row's place.
        const double place = (y + 0.5) * height / out.height;
        const int red = Red(out.At(0, y));
        bool near = false;
        // With height 200, zoom 1 and y = 100, place is 41.875, so n runs from 40 to 42 and red
        // must lie between some two neighbours among rows 40 to 43. Stopping at height - 2 keeps
        // row n + 1 inside the frame: the last output row tests only the pair 198 and 199.
        for (int n = std::max(0, static_cast<int>(place) - 1);
             n <= std::min(height - 2, static_cast<int>(place) + 1); ++n) {
          const int a = Red(frame.At(0, n)), b = Red(frame.At(0, n + 1));
          if (red >= std::min(a, b) && red <= std::max(a, b)) near = true;
        }
        ASSERT_TRUE(near) << "height " << height << " zoom " << zoom << " row " << y;
      }
      // A 480-line screen is only zoomed.
      if (height == 480) {
        for (int y = 0; y < out.height; ++y) {
          ASSERT_EQ(out.At(0, y), frame.At(0, y / zoom)) << y;
        }
      }
    }
  }
}

TEST(StretchToAspect, AnEdgeBlursByOnePixelAtMost) {
  for (const int height : {200, 400}) {
    for (const int zoom : {1, 2, 4}) {
      // Given a black band of 3 rows on white: its edges may take one grey row each.
      const pc::Frame frame = Stripes(8, height, [&](int, int y) {
        return y >= height / 2 && y < height / 2 + 3 ? pc::MakeRgb(0, 0, 0)
                                                     : pc::MakeRgb(255, 255, 255);
      });
      pc::Frame out;
      hosts::StretchToAspect(frame, zoom, out);
      int grey = 0, black = 0;
      for (int y = 0; y < out.height; ++y) {
        const int r = Red(out.At(0, y));
        // The source is pure black and white, so a red value strictly between 0 and 255 can only
        // come from blending.
        grey += r != 0 && r != 255;
        black += r == 0;
      }
      EXPECT_LE(grey, 2) << height << " " << zoom;
      // And the band keeps (about) its stretched height in black rows.
      const int stretched = 3 * 480 * zoom / height;
      // At height 200 and zoom 1 the band's 7.2 rows truncate to 7, so at least 5 must be fully
      // black; the two spared are the possible grey edges.
      EXPECT_GE(black, stretched - 2) << height << " " << zoom;
      EXPECT_EQ(out.At(0, 0), pc::MakeRgb(255, 255, 255));
      EXPECT_EQ(out.At(0, out.height - 1), pc::MakeRgb(255, 255, 255));
    }
  }
}

TEST(AspectZoom, TheLargestWholeZoomOf640x480ThatFits) {
  EXPECT_EQ(hosts::AspectZoom(656, 496), 1);
  EXPECT_EQ(hosts::AspectZoom(1300, 1000), 2);
  // The tighter side decides: 1920 has room for three widths of 640, but 1080 for only two heights
  // of 480.
  EXPECT_EQ(hosts::AspectZoom(1920, 1080), 2);
  EXPECT_EQ(hosts::AspectZoom(2560, 1440), 3);
  // Not even one 640x480 picture fits here, yet the zoom stays at 1 and does not fall to 0.
  EXPECT_EQ(hosts::AspectZoom(300, 200), 1);
}

}  // namespace
