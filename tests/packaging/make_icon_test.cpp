// The icon maker: a snapshot becomes square icons that show it as the monitor does, with thin
// lines still visible at the smallest size.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

void WriteRgb(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
}

bool ReadRgba(const std::string& path, Rgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

// A black screen of `width` x `height` with a one-pixel white line across the middle row.
std::vector<std::uint8_t> LineScreen(int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);
  for (int x = 0; x < width; ++x) {
    for (int c = 0; c < 3; ++c)
      rgb[(static_cast<std::size_t>(height / 2) * width + x) * 3 + c] = 255;
  }
  return rgb;
}

class MakeIcon : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  testing_support::ProcessResult Make(const std::vector<std::string>& args) {
    return testing_support::RunProcess(PC_MAKE_ICON, args);
  }
  Rgba Icon(int size) {
    Rgba icon;
    const std::string s = std::to_string(size);
    EXPECT_TRUE(ReadRgba(dir + "/icons/" + s + "x" + s + "/apps/prog.png", icon)) << size;
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    return icon;
  }
};

// The rows of `icon` with no transparent pixel, as first and last.
std::pair<int, int> OpaqueRows(const Rgba& icon) {
  int first = -1, last = -1;
  for (int y = 0; y < icon.height; ++y) {
    bool opaque = true;
    for (int x = 0; x < icon.width; ++x) opaque = opaque && icon.At(x, y)[3] == 255;
    if (opaque && first < 0) first = y;
    if (opaque) last = y;
  }
  return {first, last};
}

TEST_F(MakeIcon, ShowsTheScreenAtItsAspectWithTheThinLineVisible) {
  struct Case {
    int width, height;  // the snapshot
    int size;           // the icon
    int firstRow, lastRow;
  };
  // 640 x 480 fills 4:3 of the square; 640 x 200 is shown with its rows doubled, as 640 x 400.
  const Case cases[] = {{640, 480, 16, 2, 13},
                        {640, 480, 256, 32, 223},
                        {640, 200, 16, 3, 12},
                        {640, 200, 256, 48, 207}};
  for (const Case& c : cases) {
    const std::string shot = dir + "/shot.png";
    WriteRgb(shot, c.width, c.height, LineScreen(c.width, c.height));
    const auto r = Make({shot, dir + "/icons", "prog"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Rgba icon = Icon(c.size);
    EXPECT_EQ(OpaqueRows(icon), std::make_pair(c.firstRow, c.lastRow)) << c.height << " " << c.size;
    // Every column of the picture has a bright pixel (the line, however thin) and dark ones.
    for (int x = 0; x < icon.width; ++x) {
      int bright = 0, dark = 0;
      for (int y = c.firstRow; y <= c.lastRow; ++y) {
        bright += icon.At(x, y)[0] >= 180;
        dark += icon.At(x, y)[0] == 0;
      }
      EXPECT_GE(bright, 1) << c.height << " " << c.size << " column " << x;
      EXPECT_LE(bright, 2) << c.height << " " << c.size << " column " << x;
      EXPECT_GT(dark, 0) << c.height << " " << c.size << " column " << x;
    }
  }
}

TEST_F(MakeIcon, APartIsCroppedAndFillStretchesIt) {
  // A red left half and a blue right half: the left part alone is all red, stretched over the
  // whole square with "fill".
  std::vector<std::uint8_t> rgb(640 * 480 * 3, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x)
      rgb[(static_cast<std::size_t>(y) * 640 + x) * 3 + (x < 320 ? 0 : 2)] = 200;
  }
  const std::string shot = dir + "/halves.png";
  WriteRgb(shot, 640, 480, rgb);
  auto r = Make({shot, dir + "/icons", "prog", "0", "0", "320", "40", "fill"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Rgba icon = Icon(32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* p = icon.At(x, y);
      ASSERT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}), std::vector<int>({200, 0, 0, 255}))
          << x << "," << y;
    }
  }
  // A part reaching past the snapshot, or a snapshot that is not there, is refused.
  EXPECT_EQ(Make({shot, dir + "/icons", "prog", "400", "0", "320", "40"}).exitCode, 2);
  EXPECT_NE(Make({dir + "/missing.png", dir + "/icons", "prog"}).exitCode, 0);
}

}  // namespace
