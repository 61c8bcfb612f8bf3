// The window's picture geometry and its text cursor.
#include "hosts/window/window_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/test_host.h"

namespace {

using hosts::window::Rect;

TEST(WindowView, TheTwoHundredLineScreenHasItsRowsDoubled) {
  EXPECT_EQ(hosts::window::RowRepeat(200), 2);
  EXPECT_EQ(hosts::window::RowRepeat(400), 1);
  EXPECT_EQ(hosts::window::RowRepeat(480), 1);
}

TEST(WindowView, ZoomIsTheLargestWholeFactorAtWhichA640By480PictureFits) {
  struct Case {
    int width, height, zoom;
  };
  const Case cases[] = {
      {1280, 976, 2},   // 1280 x 960 fits exactly in width
      {1279, 976, 1},   // one pixel short
      {1920, 1032, 2},  // height limits: 3 x 480 = 1440 > 1032
      {3840, 2112, 4}, {2560, 1392, 2},
      {800, 600, 1},   {600, 400, 1},  // even a desktop too small for the picture gets zoom 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::window::FitZoom(c.width, c.height), c.zoom) << c.width << "x" << c.height;
  }
}

TEST(WindowView, WindowHoldsThePictureAndAsMuchBorderAsTheDesktopAllows) {
  struct Case {
    int zoom;
    std::optional<Rect> avail;
    int width, height;
  };
  const Case cases[] = {
      // Border of 8 native pixels on each side: (640 + 16) and (480 + 16) per zoom step.
      {1, std::nullopt, 656, 496},
      {2, std::nullopt, 1312, 992},
      // A small desktop cuts the border, never the picture.
      {2, Rect{0, 0, 1280, 976}, 1280, 976},
      {2, Rect{0, 0, 1400, 1200}, 1312, 992},
      {3, Rect{0, 0, 1000, 800}, 1920, 1440},
  };
  for (const Case& c : cases) {
    const Rect size = hosts::window::WindowSize(c.zoom, c.avail);
    EXPECT_EQ(size.w, c.width) << c.zoom;
    EXPECT_EQ(size.h, c.height) << c.zoom;
  }
}

TEST(WindowView, PictureIsZoomedByWholeFactorsAndCentred) {
  struct Case {
    int shownWidth, shownHeight, windowWidth, windowHeight;
    Rect picture;
  };
  const Case cases[] = {
      {640, 400, 656, 496, {8, 48, 640, 400}},        // text screen, zoom 1
      {640, 480, 656, 496, {8, 8, 640, 480}},         // VGA screen inside its border
      {640, 480, 1280, 976, {0, 8, 1280, 960}},       // zoom 2, border only above and below
      {640, 400, 1920, 1080, {320, 140, 1280, 800}},  // fullscreen: zoom 2, letterboxed
      {640, 480, 1279, 960, {319, 240, 640, 480}},    // zoom 2 misses by a pixel: zoom 1
      {640, 480, 320, 240, {0, 0, 320, 240}},         // too small: shrunk, shape kept
      {640, 400, 400, 100, {120, 0, 160, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        hosts::window::PictureRect(c.shownWidth, c.shownHeight, c.windowWidth, c.windowHeight),
        c.picture)
        << c.shownWidth << "x" << c.shownHeight << " in " << c.windowWidth << "x" << c.windowHeight;
  }
}

pc::Frame BlankFrame(int width, int height) {
  pc::Frame frame;
  frame.Resize(width, height);
  return frame;
}

std::vector<std::pair<int, int>> Column(int x, int fromY, int toY) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = fromY; y <= toY; ++y) pixels.emplace_back(x, y);
  return pixels;
}

TEST(WindowView, ChangedTilesGiveTheChangedPixelsOfNeighbouringTilesAsRectangles) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> changedPixels;
    std::vector<Rect> spans;  // in 32 x 8 tiles, cut to the pixels that changed
  };
  const Case cases[] = {
      {"nothing", 640, 480, {}, {}},
      {"first pixel", 640, 480, {{0, 0}}, {{0, 0, 1, 1}}},
      {"last pixel", 640, 480, {{639, 479}}, {{639, 479, 1, 1}}},
      {"tile corners", 640, 480, {{31, 7}, {32, 8}}, {{31, 7, 1, 1}, {32, 8, 1, 1}}},
      {"neighbouring tiles merge", 640, 200, {{40, 3}, {70, 5}}, {{40, 3, 31, 3}}},
      {"two changes in one tile", 640, 200, {{35, 6}, {60, 1}}, {{35, 1, 26, 6}}},
      {"gap keeps apart", 640, 200, {{0, 0}, {64, 0}}, {{0, 0, 1, 1}, {64, 0, 1, 1}}},
      {"cut to the picture", 100, 20, {{99, 19}}, {{99, 19, 1, 1}}},
      // A vertical line is one rectangle down the bands, unless a row breaks it.
      {"vertical line", 640, 24, Column(5, 2, 23), {{5, 2, 1, 22}}},
      {"broken line",
       640,
       16,
       [] {
         auto pixels = Column(5, 0, 6);
         const auto lower = Column(5, 8, 15);
         pixels.insert(pixels.end(), lower.begin(), lower.end());
         return pixels;
       }(),
       {{5, 0, 1, 7}, {5, 8, 1, 8}}},
      {"line moving sideways", 640, 16, {{5, 7}, {6, 8}}, {{5, 7, 1, 1}, {6, 8, 1, 1}}},
  };
  for (const Case& c : cases) {
    hosts::window::ChangedTiles tiles;
    tiles.Reset(c.width, c.height);
    const pc::Frame before = BlankFrame(c.width, c.height);
    pc::Frame after = before;
    for (const auto& [x, y] : c.changedPixels) {
      after.pixels[static_cast<std::size_t>(y) * c.width + x] = pc::MakeRgb(255, 0, 0);
    }
    EXPECT_EQ(tiles.MarkDifferences(before, after), !c.changedPixels.empty()) << c.what;
    std::vector<Rect> spans;
    tiles.Spans(spans);
    EXPECT_EQ(spans, c.spans) << c.what;
  }
}

TEST(WindowView, ChangedTilesCompareOnlyThePiecesTheScreenReports) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> changedPixels;
    pc::PieceMask everyRow;                              // the pieces given for each row,
    std::vector<std::pair<int, pc::PieceMask>> rowsSet;  // apart from these rows
    bool markedBefore;                                   // every tile marked already
    bool differ;
    std::vector<Rect> spans;
  };
  const Case cases[] = {
      {"a difference in a given piece",
       640,
       16,
       {{40, 3}},
       1u << 1,
       {},
       false,
       true,
       {{40, 3, 1, 1}}},
      {"a difference outside the given pieces", 640, 16, {{40, 3}}, 1u << 0, {}, false, false, {}},
      {"a difference in a row not given", 640, 16, {{40, 3}}, 0xFFFFF, {{3, 0}}, false, false, {}},
      {"only the given row of the band",
       640,
       16,
       {{40, 3}, {200, 12}},
       0,
       {{3, 1u << 1}},
       false,
       true,
       {{40, 3, 1, 1}}},
      {"given pieces alike", 640, 16, {}, 0xFFFFF, {}, false, false, {}},
      {"bits past the picture",
       100,
       20,
       {{99, 19}},
       ~pc::PieceMask{0},
       {},
       false,
       true,
       {{99, 19, 1, 1}}},
      {"tiles marked before still differ",
       640,
       8,
       {{600, 0}},
       1u << 18,
       {},
       true,
       true,
       {{0, 0, 640, 8}}},
      {"tiles marked before, nothing differs",
       640,
       8,
       {},
       0xFFFFF,
       {},
       true,
       false,
       {{0, 0, 640, 8}}},
  };
  for (const Case& c : cases) {
    hosts::window::ChangedTiles tiles;
    tiles.Reset(c.width, c.height);
    if (c.markedBefore) tiles.MarkAll();
    const pc::Frame before = BlankFrame(c.width, c.height);
    pc::Frame after = before;
    for (const auto& [x, y] : c.changedPixels) {
      after.pixels[static_cast<std::size_t>(y) * c.width + x] = pc::MakeRgb(255, 0, 0);
    }
    std::vector<pc::PieceMask> pieces(static_cast<std::size_t>(c.height), c.everyRow);
    for (const auto& [y, mask] : c.rowsSet) pieces[static_cast<std::size_t>(y)] = mask;
    EXPECT_EQ(tiles.MarkDifferences(before, after, pieces), c.differ) << c.what;
    std::vector<Rect> spans;
    tiles.Spans(spans);
    EXPECT_EQ(spans, c.spans) << c.what;
    // The same with the pieces before kept aside, as a picture brought up to date in place
    // compares them.
    hosts::window::ChangedTiles inPlace;
    inPlace.Reset(c.width, c.height);
    if (c.markedBefore) inPlace.MarkAll();
    std::vector<pc::Rgb> kept;
    inPlace.KeepPieces(before, pieces, kept);
    EXPECT_EQ(inPlace.MarkDifferences(kept, after, pieces), c.differ) << c.what << " (kept)";
    inPlace.Spans(spans);
    EXPECT_EQ(spans, c.spans) << c.what << " (kept)";
  }
}

TEST(WindowView, AllTilesMarkedAreOneRectangleUntilCleared) {
  hosts::window::ChangedTiles tiles;
  tiles.Reset(640, 20);
  tiles.MarkAll();
  EXPECT_EQ(tiles.Count(), tiles.Total());
  EXPECT_EQ(tiles.Total(), 20 * 3);
  std::vector<Rect> spans;
  tiles.Spans(spans);
  EXPECT_EQ(spans, (std::vector<Rect>{{0, 0, 640, 20}}));
  tiles.Clear();
  EXPECT_EQ(tiles.Count(), 0);
  tiles.Spans(spans);
  EXPECT_TRUE(spans.empty());
}

// --- Drawing the zoomed picture into the window -------------------------------------------

// A window of `width` x `height` pixels, with a row pitch wider than the window as surfaces
// often have, cleared to a colour that no test picture has.
struct TestWindow {
  static constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  int width, height, pitch;
  std::vector<std::uint32_t> pixels;
  TestWindow(int w, int h)
      : width(w),
        height(h),
        pitch(w + 3),
        pixels(static_cast<std::size_t>(pitch) * h, kUntouched) {}
  hosts::window::Pixels View(std::uint32_t opaque = 0) {
    return {pixels.data(), width, height, pitch, opaque};
  }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
  }
};

pc::Frame NumberedFrame(int width, int height) {
  pc::Frame frame;
  frame.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      frame.pixels[static_cast<std::size_t>(y) * width + x] = pc::MakeRgb(x & 255, y & 255, x >> 8);
    }
  }
  return frame;
}

TEST(WindowView, PictureDrawnTileByTileEqualsTheWholeNearestNeighbourPicture) {
  struct Case {
    const char* what;
    int sourceWidth, sourceHeight;
    Rect picture;
    int windowWidth, windowHeight;
  };
  const Case cases[] = {
      {"VGA at zoom 1 in its border", 640, 480, {8, 8, 640, 480}, 656, 496},
      {"VGA at zoom 2", 640, 480, {16, 16, 1280, 960}, 1312, 992},
      {"200 lines doubled, zoom 1", 640, 200, {8, 48, 640, 400}, 656, 496},
      {"200 lines doubled, zoom 3", 640, 200, {0, 0, 1920, 1200}, 1920, 1200},
      {"text shrunk to a small window", 640, 400, {0, 10, 300, 187}, 300, 207},
      {"odd picture shrunk", 100, 20, {1, 1, 37, 9}, 40, 12},
  };
  for (const Case& c : cases) {
    const pc::Frame source = NumberedFrame(c.sourceWidth, c.sourceHeight);
    const std::uint32_t opaque = 0xFF000000u;
    TestWindow whole(c.windowWidth, c.windowHeight);
    hosts::window::DrawScaled(source, Rect{0, 0, c.sourceWidth, c.sourceHeight}, c.picture,
                              whole.View(opaque));
    // Every window pixel of the picture shows the source pixel under it, rounded down; the
    // rest of the window is untouched.
    for (int y = 0; y < c.windowHeight; ++y) {
      for (int x = 0; x < c.windowWidth; ++x) {
        const bool in = x >= c.picture.x && x < c.picture.x + c.picture.w && y >= c.picture.y &&
                        y < c.picture.y + c.picture.h;
        std::uint32_t want = TestWindow::kUntouched;
        if (in) {
          const int sx = (x - c.picture.x) * c.sourceWidth / c.picture.w;
          const int sy = (y - c.picture.y) * c.sourceHeight / c.picture.h;
          want = source.At(sx, sy) | opaque;
        }
        ASSERT_EQ(whole.At(x, y), want) << c.what << " at " << x << "," << y;
      }
    }
    // Drawing the picture in 32 x 8 tiles, each within its WindowRect, gives the same window,
    // and the tiles' window rectangles neither overlap nor leave a gap.
    TestWindow tiled(c.windowWidth, c.windowHeight);
    std::vector<int> covered(static_cast<std::size_t>(c.windowWidth) * c.windowHeight, 0);
    for (int ty = 0; ty < c.sourceHeight; ty += 8) {
      for (int tx = 0; tx < c.sourceWidth; tx += 32) {
        const Rect tile{tx, ty, std::min(32, c.sourceWidth - tx), std::min(8, c.sourceHeight - ty)};
        hosts::window::DrawScaled(source, tile, c.picture, tiled.View(opaque));
        const Rect drawn =
            hosts::window::WindowRect(tile, c.sourceWidth, c.sourceHeight, c.picture);
        for (int y = drawn.y; y < drawn.y + drawn.h; ++y) {
          for (int x = drawn.x; x < drawn.x + drawn.w; ++x) {
            ++covered[static_cast<std::size_t>(y) * c.windowWidth + x];
            // Each window pixel drawn for the tile shows a pixel of the tile.
            const int sx = (x - c.picture.x) * c.sourceWidth / c.picture.w;
            const int sy = (y - c.picture.y) * c.sourceHeight / c.picture.h;
            ASSERT_TRUE(sx >= tile.x && sx < tile.x + tile.w && sy >= tile.y &&
                        sy < tile.y + tile.h)
                << c.what << " at " << x << "," << y;
          }
        }
      }
    }
    EXPECT_EQ(tiled.pixels, whole.pixels) << c.what;
    for (int y = 0; y < c.windowHeight; ++y) {
      for (int x = 0; x < c.windowWidth; ++x) {
        const bool in = x >= c.picture.x && x < c.picture.x + c.picture.w && y >= c.picture.y &&
                        y < c.picture.y + c.picture.h;
        ASSERT_EQ(covered[static_cast<std::size_t>(y) * c.windowWidth + x], in ? 1 : 0)
            << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(WindowView, FillStaysInsideTheWindow) {
  TestWindow window(10, 6);
  hosts::window::Fill(window.View(0xFF000000u), Rect{-3, 4, 8, 9}, pc::MakeRgb(1, 2, 3));
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool in = x < 5 && y >= 4;
      EXPECT_EQ(window.At(x, y), in ? 0xFF010203u : TestWindow::kUntouched) << x << "," << y;
    }
  }
  // The pitch's slack beyond the window's width is not the window's.
  EXPECT_EQ(window.pixels[static_cast<std::size_t>(4) * window.pitch + 10], TestWindow::kUntouched);
}

TEST(WindowView, CursorBlinksAboutEvery267Milliseconds) {
  using hosts::window::kCursorPhaseNanos;
  EXPECT_GE(kCursorPhaseNanos, 260'000'000);
  EXPECT_LE(kCursorPhaseNanos, 270'000'000);
  EXPECT_TRUE(hosts::window::CursorOn(0));
  EXPECT_TRUE(hosts::window::CursorOn(kCursorPhaseNanos - 1));
  EXPECT_FALSE(hosts::window::CursorOn(kCursorPhaseNanos));
  EXPECT_FALSE(hosts::window::CursorOn(2 * kCursorPhaseNanos - 1));
  EXPECT_TRUE(hosts::window::CursorOn(2 * kCursorPhaseNanos));
  EXPECT_EQ(hosts::window::NextCursorToggle(0), kCursorPhaseNanos);
  EXPECT_EQ(hosts::window::NextCursorToggle(kCursorPhaseNanos - 1), kCursorPhaseNanos);
  EXPECT_EQ(hosts::window::NextCursorToggle(kCursorPhaseNanos), 2 * kCursorPhaseNanos);
}

TEST(WindowView, CursorShowsOnlyOnTheTextScreenInItsCellsForegroundColour) {
  // Given a text screen whose cursor cell is yellow on blue,
  testing_support::TestHost host;
  pc::Machine machine(host);
  machine.Text().At(5, 3) = pc::TextCell{'A', 0x1E};
  machine.Text().SetCursor(5, 3);
  // then in the visible phase the cursor is there in yellow,
  const auto on = hosts::window::CursorAt(machine, 0);
  ASSERT_TRUE(on.has_value());
  EXPECT_EQ(*on, (hosts::window::Cursor{5, 3, pc::MakeRgb(255, 255, 85)}));
  // in the other phase it is not,
  EXPECT_FALSE(hosts::window::CursorAt(machine, hosts::window::kCursorPhaseNanos).has_value());
  // and the graphics screens have none.
  machine.SetMode(pc::VideoMode::kCga640);
  EXPECT_FALSE(hosts::window::CursorAt(machine, 0).has_value());
  machine.SetMode(pc::VideoMode::kVga640x480);
  EXPECT_FALSE(hosts::window::CursorAt(machine, 0).has_value());
}

TEST(WindowView, CursorIsAnUnderlineInTheLastTwoRowsOfItsCell) {
  // Given a black 640 x 400 text frame, when the cursor of cell (2, 1) is drawn,
  pc::Frame frame;
  frame.Resize(640, 400);
  const pc::Rgb colour = pc::MakeRgb(1, 2, 3);
  hosts::window::DrawCursor({2, 1, colour}, &frame.pixels[16 * 640 + 16], frame.width);
  // then exactly the pixels x 16..23, y 30..31 have its colour.
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const bool in = x >= 16 && x < 24 && y >= 30 && y < 32;
      ASSERT_EQ(frame.At(x, y), in ? colour : 0u) << x << "," << y;
    }
  }
}

}  // namespace
