// PNG snapshots read back through libpng's own reader: the same pixels as the frame, with a
// palette of the frame's colours in the order they first appear and the fewest bits a pixel
// that hold them, or as RGB when there are more than 256.
#include "hosts/outputs/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// A PNG file as libpng's reader sees it: its header, its palette, its pixels expanded to RGB.
struct PngFile {
  int colourType = -1;
  int bitDepth = -1;
  std::vector<pc::Rgb> palette;
  pc::Frame frame;
};

bool ReadThroughLibpng(const std::string& path, PngFile& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_get_IHDR(png, info, &width, &height, &out.bitDepth, &out.colourType, nullptr, nullptr,
               nullptr);
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      out.palette.push_back(pc::MakeRgb(entries[i].red, entries[i].green, entries[i].blue));
    }
  }
  png_set_expand(png);  // palette indices of any depth become RGB
  png_read_update_info(png, info);
  EXPECT_EQ(png_get_channels(png, info), 3);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  out.frame.Resize(static_cast<int>(width), static_cast<int>(height));
  row.resize(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < width && x * 3 + 2 < row.size(); ++x) {
      out.frame.pixels[y * width + x] = pc::MakeRgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

// The `i`th of many distinct colours.
pc::Rgb Colour(int i) {
  return pc::MakeRgb(i & 0xFF, 40 * (i >> 8) + 3, (i * 37 + 11) & 0xFF);
}

// A frame of 61 x 31 pixels (rows that do not fill their last byte at 1, 2 or 4 bits a pixel)
// in exactly `colours` colours, in runs of three that visit them out of order: pixel k shows
// colour ((k / 3) * 7) mod `colours`.
pc::Frame FrameOf(int colours) {
  pc::Frame frame;
  frame.Resize(61, 31);
  for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
    frame.pixels[k] = Colour(static_cast<int>((k / 3 * 7) % static_cast<std::size_t>(colours)));
  }
  return frame;
}

// The frame's colours in the order they first appear.
std::vector<pc::Rgb> FirstAppearances(const pc::Frame& frame) {
  std::vector<pc::Rgb> seen;
  for (const pc::Rgb c : frame.pixels) {
    bool known = false;
    for (const pc::Rgb s : seen) known = known || s == c;
    if (!known) seen.push_back(c);
  }
  return seen;
}

struct Case {
  int colours;
  int colourType;
  int bitDepth;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.colours << " colours";
}

class PngSnapshot : public ::testing::TestWithParam<Case> {};

TEST_P(PngSnapshot, ReadsBackAsTheSamePixelsWithTheFewestBitsThatHoldThem) {
  // Given a frame of the case's number of colours
  const Case c = GetParam();
  const pc::Frame frame = FrameOf(c.colours);
  ASSERT_EQ(FirstAppearances(frame).size(), static_cast<std::size_t>(c.colours));
  const std::string path = testing_support::CurrentTestScratchDir() + "/snap.png";
  // When it is written as a snapshot
  std::string error;
  ASSERT_TRUE(hosts::WritePng(path, frame, error)) << error;
  // Then libpng reads it back with the expected header and palette, and the same pixels
  PngFile file;
  ASSERT_TRUE(ReadThroughLibpng(path, file));
  EXPECT_EQ(file.colourType, c.colourType);
  EXPECT_EQ(file.bitDepth, c.bitDepth);
  if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
    EXPECT_EQ(file.palette, FirstAppearances(frame));
  } else {
    EXPECT_TRUE(file.palette.empty());
  }
  EXPECT_EQ(file.frame.width, frame.width);
  EXPECT_EQ(file.frame.height, frame.height);
  EXPECT_EQ(file.frame.pixels, frame.pixels);
  // And the picture encoded into memory is the file's bytes.
  std::string png;
  ASSERT_TRUE(hosts::EncodePng(frame, png, error)) << error;
  EXPECT_EQ(png, testing_support::ReadFile(path));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, PngSnapshot,
    ::testing::Values(Case{1, PNG_COLOR_TYPE_PALETTE, 1}, Case{2, PNG_COLOR_TYPE_PALETTE, 1},
                      Case{3, PNG_COLOR_TYPE_PALETTE, 2}, Case{4, PNG_COLOR_TYPE_PALETTE, 2},
                      Case{5, PNG_COLOR_TYPE_PALETTE, 4}, Case{16, PNG_COLOR_TYPE_PALETTE, 4},
                      Case{17, PNG_COLOR_TYPE_PALETTE, 8}, Case{256, PNG_COLOR_TYPE_PALETTE, 8},
                      Case{257, PNG_COLOR_TYPE_RGB, 8}, Case{300, PNG_COLOR_TYPE_RGB, 8}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::to_string(param.param.colours) + "Colours";
    });

}  // namespace
