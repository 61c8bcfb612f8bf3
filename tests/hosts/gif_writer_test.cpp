// The GIF writer, read back with giflib's decoder: the stored frames drawn one over the other as
// a viewer draws them give the screens that went in, each change stored as its rectangle with
// its own colours, unchanged frames merged into the delays.
#include "hosts/outputs/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga_adapter.h"
#include "tests/support/run_program.h"

namespace {

constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;

pc::Frame Blank(int width, int height, pc::Rgb colour = 0) {
  pc::Frame f;
  f.Resize(width, height);
  std::fill(f.pixels.begin(), f.pixels.end(), colour);
  return f;
}

void Fill(pc::Frame& f, int x, int y, int w, int h, pc::Rgb colour) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx)
      f.pixels[static_cast<std::size_t>(yy) * f.width + xx] = colour;
  }
}

// One stored frame as a viewer sees it after drawing it.
struct Shown {
  pc::Frame picture;
  int delay = 0;  // hundredths of a second
  int left = 0, top = 0, width = 0, height = 0;
  int tableSize = 0;  // entries of its own colour table
  std::vector<pc::Rgb> table;
};

// Decodes `path` and draws its frames as GIF89a says: each image over the canvas, transparent
// pixels leaving what was there, "restore to previous" putting back the image's area after its
// time.
std::vector<Shown> Decode(const std::string& path, int& width, int& height, bool& globalMap) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  std::vector<Shown> out;
  if (!gif) return out;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  width = gif->SWidth;
  height = gif->SHeight;
  globalMap = gif->SColorMap != nullptr;
  pc::Frame canvas = Blank(width, height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    EXPECT_NE(map, nullptr);
    if (!map) break;
    const pc::Frame previous = canvas;
    Shown shown;
    shown.left = d.Left;
    shown.top = d.Top;
    shown.width = d.Width;
    shown.height = d.Height;
    shown.delay = control.DelayTime;
    shown.tableSize = map->ColorCount;
    for (int c = 0; c < map->ColorCount; ++c) {
      const GifColorType& rgb = map->Colors[c];
      shown.table.push_back(pc::MakeRgb(rgb.Red, rgb.Green, rgb.Blue));
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        EXPECT_LT(index, map->ColorCount);
        canvas.pixels[static_cast<std::size_t>(d.Top + y) * width + d.Left + x] =
            shown.table[static_cast<std::size_t>(index)];
      }
    }
    shown.picture = canvas;
    out.push_back(shown);
    if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = previous;
  }
  DGifCloseFile(gif, &error);
  return out;
}

class GifWriterTest : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string path = dir + "/a.gif";
  hosts::GifWriter gif;
  std::string error;
  int width = 0, height = 0;
  bool globalMap = false;

  void Add(const pc::Frame& f, pc::Nanos at) { ASSERT_TRUE(gif.AddFrame(f, at, error)) << error; }
  std::vector<Shown> Finish(pc::Nanos end) {
    EXPECT_TRUE(gif.Close(end, error)) << error;
    return Decode(path, width, height, globalMap);
  }
};

TEST_F(GifWriterTest, DecodedFramesAreTheScreensThatChangedWithTheirRectanglesAndColours) {
  // Given a VGA screen and a sequence of changes, some of them repeated or taken back
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame screen = Blank(640, 480, pc::MakeRgb(0, 0, 170));
  Fill(screen, 100, 100, 50, 20, pc::MakeRgb(255, 255, 85));
  std::vector<pc::Frame> expected{screen};
  Add(screen, 0);
  struct Change {
    int x, y, w, h;
    pc::Rgb colour;
  };
  const Change changes[] = {
      {639, 479, 1, 1, pc::MakeRgb(255, 255, 255)},  // one pixel in the corner
      {0, 0, 640, 480, pc::MakeRgb(0, 0, 0)},        // everything
      {10, 20, 30, 40, pc::MakeRgb(170, 0, 0)},      // a block
  };
  const int expectedRects[][4] = {{639, 479, 1, 1}, {0, 0, 640, 480}, {10, 20, 30, 40}};
  int frameNumber = 1;
  for (const Change& c : changes) {
    Fill(screen, c.x, c.y, c.w, c.h, c.colour);
    Add(screen, frameNumber++ * kFrame);
    Add(screen, frameNumber++ * kFrame);  // unchanged: merged into the delay
    expected.push_back(screen);
  }
  // A step drawn and erased again, twice, as an animation does (each screen shown long enough
  // for a frame of its own).
  const pc::Frame erased = screen;
  for (int i = 0; i < 2; ++i) {
    Fill(screen, 200, 300, 5, 5, pc::MakeRgb(85, 255, 85));
    Add(screen, frameNumber * kFrame);
    frameNumber += 2;
    expected.push_back(screen);
    screen = erased;
    Add(screen, frameNumber * kFrame);
    frameNumber += 2;
    expected.push_back(screen);
  }

  // When the file is read back
  const std::vector<Shown> shown = Finish(frameNumber * kFrame);

  // Then every change is one frame showing exactly that screen
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_FALSE(globalMap);
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].picture.pixels, expected[i].pixels) << "frame " << i;
  }
  // and stores only the rectangle that changed, with a table of the colours in it
  for (std::size_t i = 0; i < std::size(expectedRects); ++i) {
    const Shown& s = shown[i + 1];
    EXPECT_EQ((std::vector<int>{s.left, s.top, s.width, s.height}),
              (std::vector<int>(expectedRects[i], expectedRects[i] + 4)))
        << "frame " << i + 1;
    EXPECT_LE(s.tableSize, 4) << "one colour and the transparent entry";
  }
  EXPECT_EQ(shown[0].tableSize, 2);  // the first frame: its two colours
  EXPECT_EQ(gif.StoredFrames(), static_cast<int>(expected.size()));
}

TEST_F(GifWriterTest, SixteenColoursGetATableOfTheirOwn) {
  // Given a first frame of sixteen colour bars and then a change to eight of them
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame screen = Blank(640, 480);
  for (int i = 0; i < 16; ++i) Fill(screen, 40 * i, 0, 40, 480, pc::MakeRgb(i * 16, 255 - i, i));
  Add(screen, 0);
  for (int i = 0; i < 8; ++i) Fill(screen, 40 * i, 0, 40, 480, pc::MakeRgb(i, i, 255 - i * 16));
  Add(screen, kFrame);

  const std::vector<Shown> shown = Finish(4 * kFrame);

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].picture.pixels, screen.pixels);
  EXPECT_EQ(shown[0].tableSize, 16);
  // The second frame covers the eight changed bars: their eight colours.
  EXPECT_EQ(shown[1].width, 320);
  EXPECT_EQ(shown[1].tableSize, 16);  // eight colours and the transparent one, rounded up
  for (int i = 0; i < 8; ++i) {
    const pc::Rgb colour = pc::MakeRgb(i, i, 255 - i * 16);
    EXPECT_NE(std::find(shown[1].table.begin(), shown[1].table.end(), colour),
              shown[1].table.end());
  }
}

TEST_F(GifWriterTest, MoreColoursThanATableHoldsTakeTheNearestEntry) {
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame screen = Blank(640, 480);
  for (int x = 0; x < 300; ++x) Fill(screen, x, 0, 1, 480, pc::MakeRgb(x % 256, x / 256 * 3, 0));
  Add(screen, 0);
  const std::vector<Shown> shown = Finish(kFrame);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].tableSize, 256);
  // The first 256 colours are exact; each later one is shown as its nearest, three steps of
  // green away.
  for (int x = 0; x < 300; ++x) {
    const pc::Rgb want = x < 256 ? screen.At(x, 0) : pc::MakeRgb(x % 256, 0, 0);
    EXPECT_EQ(shown[0].picture.At(x, 0), want) << x;
  }
}

std::vector<int> Delays(const std::vector<Shown>& shown) {
  std::vector<int> delays;
  for (const Shown& s : shown) delays.push_back(s.delay);
  return delays;
}

TEST_F(GifWriterTest, DelaysAddUpToTheSessionTimeFramesTooShortMergedIntoTheNext) {
  // Given a change in each of three frames in a row (0, 1.67 and 3.33 hundredths after the
  // start), then none until one second, then one more
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame screen = Blank(640, 480);
  const pc::Nanos start = 5 * kFrame;  // the animation starts with its first frame
  std::vector<pc::Frame> screens;
  for (int i = 0; i < 3; ++i) {
    Fill(screen, i, 0, 1, 1, pc::MakeRgb(255, 255, 255));
    Add(screen, start + i * kFrame);
    screens.push_back(screen);
  }
  for (int i = 3; i < 60; ++i) Add(screen, start + i * kFrame);
  Fill(screen, 5, 5, 1, 1, pc::MakeRgb(255, 0, 0));
  Add(screen, start + 60 * kFrame);

  // When the session ends at two seconds
  const std::vector<Shown> shown = Finish(start + 120 * kFrame);

  // Then the delays add up to the two seconds, none shorter than 2/100 s: the second screen
  // at 2/100 s, the third (one hundredth later) in its place, the last to the end
  EXPECT_EQ(Delays(shown), (std::vector<int>{2, 98, 100}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].picture.pixels, screens[0].pixels);
  EXPECT_EQ(shown[1].picture.pixels, screens[2].pixels);
  EXPECT_EQ(shown[2].picture.pixels, screen.pixels);
}

TEST_F(GifWriterTest, AStepTakenBackWithinAHundredthLeavesAnEmptyFrame) {
  // Given a screen, a step drawn at one second and erased 1/100 s later, a change at two
  ASSERT_TRUE(gif.Open(path, error)) << error;
  const pc::Nanos cs = 10'000'000;
  pc::Frame screen = Blank(640, 480, pc::MakeRgb(0, 0, 170));
  const pc::Frame before = screen;
  Add(screen, 0);
  Fill(screen, 10, 10, 20, 20, pc::MakeRgb(255, 255, 85));
  Add(screen, 100 * cs);
  Add(before, 101 * cs);
  screen = before;
  Fill(screen, 300, 300, 2, 2, pc::MakeRgb(255, 255, 255));
  Add(screen, 200 * cs);

  const std::vector<Shown> shown = Finish(300 * cs);

  // Then the step, shown for less than a frame holds, is not stored: an empty frame shows the
  // screen before it for its time
  EXPECT_EQ(Delays(shown), (std::vector<int>{100, 100, 100}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].picture.pixels, before.pixels);
  EXPECT_EQ(shown[1].width * shown[1].height, 1);
  EXPECT_EQ(shown[2].picture.pixels, screen.pixels);
}

TEST_F(GifWriterTest, ALastScreenShownTooBrieflyTakesItsTimeFromTheFrameBefore) {
  const pc::Nanos cs = 10'000'000;
  struct Case {
    pc::Nanos second, third, end;  // when the second and third screens come, the session ends
    std::vector<int> delays;
    std::vector<int> screens;  // which screen each stored frame shows
  };
  const Case cases[] = {
      // The third screen at 1.50 s, the end 1/100 s later: 2/100 s of the second's 50.
      {100 * cs, 150 * cs, 151 * cs, {100, 49, 2}, {0, 1, 2}},
      // The end in the same hundredth.
      {100 * cs, 150 * cs, 150 * cs + cs / 3, {100, 48, 2}, {0, 1, 2}},
      // The second screen 2/100 s before the third: too short to give, the third in its place.
      {100 * cs, 102 * cs, 103 * cs, {100, 3}, {0, 2}},
  };
  for (const Case& c : cases) {
    // Given three screens, the last shortly before the session ends
    ASSERT_TRUE(gif.Open(path, error)) << error;
    std::vector<pc::Frame> screens{Blank(640, 480, pc::MakeRgb(0, 0, 170))};
    screens.push_back(screens[0]);
    Fill(screens[1], 0, 0, 8, 8, pc::MakeRgb(255, 255, 255));
    screens.push_back(screens[1]);
    Fill(screens[2], 600, 400, 8, 8, pc::MakeRgb(255, 0, 0));
    Add(screens[0], 0);
    Add(screens[1], c.second);
    Add(screens[2], c.third);
    // When it ends
    const std::vector<Shown> shown = Finish(c.end);
    // Then the delays add up to the session time, none below 2/100 s, and the last screen
    // is shown
    EXPECT_EQ(Delays(shown), c.delays) << c.end;
    ASSERT_EQ(shown.size(), c.screens.size()) << c.end;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].picture.pixels, screens[static_cast<std::size_t>(c.screens[i])].pixels)
          << c.end << " frame " << i;
    }
  }
}

TEST_F(GifWriterTest, APauseLongerThanOneDelayHoldsGoesOnInEmptyFrames) {
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame screen = Blank(640, 480, pc::MakeRgb(85, 85, 85));
  Add(screen, 0);
  const pc::Nanos twentyMinutes = 20LL * 60 * 1'000'000'000;
  const std::vector<Shown> shown = Finish(twentyMinutes);
  long total = 0;
  for (const Shown& s : shown) {
    EXPECT_LE(s.delay, hosts::GifWriter::kMaxDelay);
    EXPECT_EQ(s.picture.pixels, screen.pixels);
    total += s.delay;
  }
  EXPECT_EQ(total, 20L * 60 * 100);
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(GifWriterTest, TheTwoHundredLineScreenIsStoredWithItsRowsDoubled) {
  ASSERT_TRUE(gif.Open(path, error)) << error;
  pc::Frame cga = Blank(640, 200);
  Fill(cga, 39, 120, 600, 1, pc::MakeRgb(255, 255, 255));
  Fill(cga, 39, 0, 1, 180, pc::MakeRgb(255, 255, 255));
  Add(cga, 0);
  const std::vector<Shown> shown = Finish(kFrame);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  ASSERT_EQ(shown.size(), 1u);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(shown[0].picture.At(x, y), cga.At(x, y / 2)) << x << "," << y;
    }
  }
}

TEST_F(GifWriterTest, AScreenOfAnotherSizeIsCentredOnItsBorderColour) {
  // Given an animation begun on the 640 x 480 screen, then the 640 x 400 text screen
  ASSERT_TRUE(gif.Open(path, error)) << error;
  Add(Blank(640, 480, pc::MakeRgb(0, 0, 170)), 0);
  pc::Frame text = Blank(640, 400, pc::MakeRgb(170, 170, 170));
  text.border = pc::MakeRgb(0, 170, 0);
  Add(text, kFrame);
  const std::vector<Shown> shown = Finish(4 * kFrame);
  ASSERT_EQ(shown.size(), 2u);
  const pc::Frame& p = shown[1].picture;
  EXPECT_EQ(p.At(0, 39), text.border);
  EXPECT_EQ(p.At(0, 40), pc::MakeRgb(170, 170, 170));
  EXPECT_EQ(p.At(639, 439), pc::MakeRgb(170, 170, 170));
  EXPECT_EQ(p.At(639, 440), text.border);
}

// The reference captures (gif_reference/NAME.gif) were written when giflib wrote the files'
// container for the writer; the writer now writes every byte itself, and each capture still
// comes out byte for byte the same: header, screen, loop, each image's control block,
// descriptor, colour table and sub-blocks, the trailer.
struct Step {
  pc::Frame frame;
  pc::Nanos at = 0;
};
struct ReferenceCapture {
  std::string name;
  std::vector<Step> steps;
  pc::Nanos end = 0;
};

std::vector<ReferenceCapture> ReferenceCaptures() {
  const pc::Nanos cs = 10'000'000;
  std::vector<ReferenceCapture> cases;
  // No frame at all: one black pixel.
  cases.push_back({"no_frames", {}, 5 * cs});
  {
    // Changes of every kind on a small screen: one pixel, everything, a block, frames that do
    // not change, a step drawn and erased again (restore to previous and an empty frame).
    ReferenceCapture c{"changes", {}, 0};
    pc::Frame screen = Blank(160, 240, pc::MakeRgb(0, 0, 170));
    Fill(screen, 20, 20, 50, 20, pc::MakeRgb(255, 255, 85));
    int n = 0;
    c.steps.push_back({screen, n * kFrame});
    const pc::Rgb colours[] = {pc::MakeRgb(255, 255, 255), 0, pc::MakeRgb(170, 0, 0)};
    const int rects[][4] = {{159, 239, 1, 1}, {0, 0, 160, 240}, {10, 20, 30, 40}};
    for (int i = 0; i < 3; ++i) {
      Fill(screen, rects[i][0], rects[i][1], rects[i][2], rects[i][3], colours[i]);
      c.steps.push_back({screen, ++n * kFrame});
      c.steps.push_back({screen, ++n * kFrame});
    }
    const pc::Frame erased = screen;
    for (int i = 0; i < 2; ++i) {
      Fill(screen, 100, 150, 5, 5, pc::MakeRgb(85, 255, 85));
      c.steps.push_back({screen, (n += 2) * kFrame});
      c.steps.push_back({erased, (n += 2) * kFrame});
      screen = erased;
    }
    c.end = (n + 3) * kFrame;
    cases.push_back(c);
  }
  {
    // Colour tables of 2, 4, 8, 16, 32 and 256 entries (minimum code sizes 2 to 8), the last
    // with more colours than it holds; a noisy block long enough for many sub-blocks.
    ReferenceCapture c{"colour_tables", {}, 0};
    pc::Frame screen = Blank(64, 240);
    const int counts[] = {1, 3, 5, 9, 17, 300};
    int n = 0;
    for (int count : counts) {
      for (int i = 0; i < 64 * 240; ++i) {
        const int k = i % count + n;
        screen.pixels[static_cast<std::size_t>(i)] = pc::MakeRgb(k % 256, k / 256 * 3, 40);
      }
      c.steps.push_back({screen, (n += 3) * kFrame});
    }
    std::uint32_t random = 12345;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        random = random * 1103515245u + 12345u;
        screen.pixels[static_cast<std::size_t>(y) * 64 + x] =
            pc::MakeRgb(static_cast<int>(random >> 28) * 17, 0, 0);
      }
    }
    c.steps.push_back({screen, (n += 3) * kFrame});
    c.end = (n + 3) * kFrame;
    cases.push_back(c);
  }
  {
    // The 200-line screen doubled, another size centred on its border, and pauses longer than
    // one delay holds (one leaving less than 2/100 s over).
    ReferenceCapture c{"sizes_and_pauses", {}, 0};
    pc::Frame cga = Blank(160, 100, pc::MakeRgb(0, 170, 170));
    Fill(cga, 10, 10, 100, 1, pc::MakeRgb(255, 255, 255));
    c.steps.push_back({cga, 0});
    pc::Frame other = Blank(100, 150, pc::MakeRgb(170, 170, 170));
    other.border = pc::MakeRgb(0, 170, 0);
    c.steps.push_back({other, kFrame});
    Fill(cga, 50, 50, 3, 3, pc::MakeRgb(255, 0, 0));
    c.steps.push_back({cga, 20LL * 60 * 100 * cs});
    c.end = (20LL * 60 * 100 + hosts::GifWriter::kMaxDelay + 1) * cs;
    cases.push_back(c);
  }
  {
    // Screens too short for a frame of their own merged into the next, a step taken back
    // within a hundredth, and last screens shown too briefly, taking their time from the frame
    // before or its place.
    const pc::Frame base = Blank(160, 240, pc::MakeRgb(0, 0, 170));
    pc::Frame one = base;
    Fill(one, 0, 0, 8, 8, pc::MakeRgb(255, 255, 255));
    pc::Frame two = one;
    Fill(two, 150, 200, 8, 8, pc::MakeRgb(255, 0, 0));
    pc::Frame three = two;
    Fill(three, 1, 1, 1, 1, pc::MakeRgb(255, 255, 85));
    cases.push_back({"merged",
                     {{base, 0},
                      {one, kFrame},
                      {two, 2 * kFrame},
                      {one, 100 * cs},
                      {base, 101 * cs},
                      {three, 200 * cs}},
                     300 * cs});
    cases.push_back(
        {"last_takes_time", {{base, 0}, {one, 100 * cs}, {two, 150 * cs}}, 150 * cs + cs / 3});
    cases.push_back({"last_takes_place", {{base, 0}, {one, 100 * cs}, {two, 102 * cs}}, 103 * cs});
  }
  return cases;
}

std::string ReferencePath(const std::string& name) {
  return std::string(PC_SOURCE_DIR) + "/tests/hosts/gif_reference/" + name + ".gif";
}

// Where two files' bytes first differ, for the message.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(got.size()) +
         " (reference: " + std::to_string(want.size()) + ")";
}

TEST_F(GifWriterTest, CapturesAreByteForByteTheReferenceFiles) {
  for (const ReferenceCapture& c : ReferenceCaptures()) {
    // Given a capture's screens at their times
    const std::string out = dir + "/" + c.name + ".gif";
    ASSERT_TRUE(gif.Open(out, error)) << error;
    for (const Step& step : c.steps) Add(step.frame, step.at);
    // When the file is finished
    ASSERT_TRUE(gif.Close(c.end, error)) << error;
    // Then it is the reference file
    const std::string want = testing_support::ReadFile(ReferencePath(c.name));
    ASSERT_FALSE(want.empty()) << ReferencePath(c.name);
    const std::string got = testing_support::ReadFile(out);
    EXPECT_TRUE(got == want) << c.name << ": " << FirstDifference(got, want);
  }
}

TEST(GifWriterPrograms, ProgramCapturesAreByteForByteTheReferenceFiles) {
  struct Case {
    const char* name;
    const char* program;
    const char* keys;
  };
  // A simulator's text screens and doubled plot, the palette of dac_ramp's stages, the
  // scrolling slide of vga_scroll.
  const Case cases[] = {
      {"gain_loop", "gain_loop", "0.5{Enter}10{Enter}1{Enter}sn{frames:30}e"},
      {"dac_ramp", "dac_ramp", "{frames:30} {frames:30} {frames:30}x"},
      {"vga_scroll", "vga_scroll", "a{frames:60}b"},
  };
  const std::string dir = testing_support::CurrentTestScratchDir();
  for (const Case& c : cases) {
    const std::string out = dir + "/" + c.name + ".gif";
    const testing_support::ProcessResult run =
        testing_support::RunProcess(testing_support::ProgramPath(c.program),
                                    {"--headless", "--keys", c.keys, "--capture", out});
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    const std::string want = testing_support::ReadFile(ReferencePath(c.name));
    ASSERT_FALSE(want.empty()) << ReferencePath(c.name);
    const std::string got = testing_support::ReadFile(out);
    EXPECT_TRUE(got == want) << c.name << ": " << FirstDifference(got, want);
  }
}

TEST(GifWriterFailures, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  hosts::GifWriter gif;
  std::string error;
  const std::string missing = testing_support::CurrentTestScratchDir() + "/no such folder/a.gif";
  EXPECT_FALSE(gif.Open(missing, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

  // A full device takes the file but not its bytes.
  ASSERT_TRUE(gif.Open("/dev/full", error)) << error;
  bool ok = true;
  pc::Frame screen = Blank(640, 480);
  for (int i = 0; i < 200 && ok; ++i) {
    Fill(screen, 0, 0, 640, 480, pc::MakeRgb(i, 255 - i, i * 7 % 256));
    ok = gif.AddFrame(screen, i * kFrame, error);
  }
  if (ok) ok = gif.Close(200 * kFrame, error);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

}  // namespace
