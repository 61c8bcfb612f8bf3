// golden_check itself, on a table of two cases whose golden files each test writes: a picture
// (vga_boxes' first frame) and a text (gain_loop refusing a number). A picture counts by its
// pixels, so the committed golden picture deflated otherwise still passes and one changed pixel
// fails; a text counts byte for byte; PC_REBASELINE writes golden files as it is set.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ReadPng;

// The committed golden files the fixture's goldens are made from.
const std::string kCommittedPicture =
    std::string(PC_GOLDEN_DIR) + "/vga_boxes_first_frame-first.png";
const std::string kCommittedText = std::string(PC_GOLDEN_DIR) + "/gain_loop_bad_number-final.txt";

const char* const kCases =
    "picture  vga_boxes  0    first.png  {frames:1}x\n"
    "text     gain_loop  106  final.txt  0,5{Enter}\n";

// A PNG as libpng reads it without transformations: header, palette and packed rows.
struct RawPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<png_byte>> rows;
};

bool ReadRaw(const std::string& path, RawPng& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, nullptr, nullptr,
               nullptr);
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != 0) out.palette.assign(entries, entries + count);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < out.height; ++y) out.rows.emplace_back(rows[y], rows[y] + rowBytes);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

// Writes the same header, palette and rows, deflated at the strongest level with every row
// filter tried, where the programs write at a fast level without filters.
bool WriteRawDeflatedOtherwise(const std::string& path, RawPng raw) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, raw.width, raw.height, raw.bitDepth, raw.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!raw.palette.empty()) {
    png_set_PLTE(png, info, raw.palette.data(), static_cast<int>(raw.palette.size()));
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, 9);
  std::vector<png_bytep> rows;
  for (std::vector<png_byte>& row : raw.rows) rows.push_back(row.data());
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// Pixel (x, y) of a palette picture given the other one of its first two colours.
void ChangePixel(RawPng& raw, png_uint_32 x, png_uint_32 y) {
  const int depth = raw.bitDepth;
  const std::size_t bit = static_cast<std::size_t>(x) * depth;
  png_byte& byte = raw.rows[y][bit / 8];
  const int shift = 8 - depth - static_cast<int>(bit % 8);
  const int mask = ((1 << depth) - 1) << shift;
  const int index = (byte & mask) >> shift;
  byte = static_cast<png_byte>((byte & ~mask) | ((index == 0 ? 1 : 0) << shift));
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The number of pixels in which two pictures of one size differ.
std::size_t DifferingPixels(const pc::Frame& a, const pc::Frame& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    count += a.pixels[i] != b.pixels[i] ? 1 : 0;
  }
  return count;
}

// How a test's golden picture is made from the committed one.
enum class Golden { Missing, DeflatedOtherwise, OnePixelChanged };
// What the golden picture is after the check.
enum class After { Absent, AsWritten, TheProgramsPicture };

class GoldenCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::CurrentTestScratchDir();
    goldenDir = dir / "golden";
    fs::create_directories(goldenDir);
    casesPath = dir / "cases.txt";
    ASSERT_TRUE(WriteText(casesPath, kCases));
    ASSERT_TRUE(ReadPng(kCommittedPicture, committed));
  }

  // Writes the case "picture"'s golden file as `how` says.
  void MakeGoldenPicture(Golden how) {
    if (how == Golden::Missing) return;
    RawPng raw;
    ASSERT_TRUE(ReadRaw(kCommittedPicture, raw));
    ASSERT_EQ(raw.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_GE(raw.palette.size(), 2u);
    if (how == Golden::OnePixelChanged) ChangePixel(raw, kChangedX, kChangedY);
    ASSERT_TRUE(WriteRawDeflatedOtherwise(goldenPicture().string(), raw));
    // The file is another encoding: its bytes differ from the committed file's; its pixels
    // differ in the one changed pixel only.
    ASSERT_NE(ReadFile(goldenPicture().string()), ReadFile(kCommittedPicture));
    pc::Frame written;
    ASSERT_TRUE(ReadPng(goldenPicture().string(), written));
    ASSERT_EQ(DifferingPixels(written, committed), how == Golden::OnePixelChanged ? 1u : 0u);
  }

  // Runs golden_check on case `name` with PC_REBASELINE set to `rebaseline` ("": not set).
  testing_support::ProcessResult Check(const std::string& name, const std::string& rebaseline) {
    const std::string goldenCheck = testing_support::ProgramPath("golden_check");
    std::vector<std::string> args;
    if (rebaseline.empty()) {
      args = {"-u", "PC_REBASELINE"};
    } else {
      args = {"PC_REBASELINE=" + rebaseline};
    }
    for (const std::string& arg :
         {goldenCheck, casesPath.string(), goldenDir.string(),
          fs::path(goldenCheck).parent_path().string(), (dir / "work").string(), name}) {
      args.push_back(arg);
    }
    return testing_support::RunProcess("/usr/bin/env", args);
  }

  fs::path goldenPicture() const { return goldenDir / "picture-first.png"; }
  fs::path workDir() const { return dir / "work" / "picture"; }

  static constexpr png_uint_32 kChangedX = 101;
  static constexpr png_uint_32 kChangedY = 57;
  fs::path dir;
  fs::path goldenDir;
  fs::path casesPath;
  pc::Frame committed;
};

struct RebaselineCase {
  const char* name;
  const char* rebaseline;  // "": not set
  Golden golden;
  int exitCode;
  After after;
};

class GoldenCheckPicture : public GoldenCheck,
                           public ::testing::WithParamInterface<RebaselineCase> {};

TEST_P(GoldenCheckPicture, PassesByPixelsAndWritesGoldenFilesAsRebaselineSays) {
  // Given the case's golden picture and PC_REBASELINE setting
  const RebaselineCase& c = GetParam();
  MakeGoldenPicture(c.golden);
  if (HasFatalFailure()) return;
  const std::string before = ReadFile(goldenPicture().string());
  // When golden_check runs the case
  const testing_support::ProcessResult r = Check("picture", c.rebaseline);
  // Then it ends as the table says, leaving the golden picture as the table says
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  switch (c.after) {
    case After::Absent:
      EXPECT_FALSE(fs::exists(goldenPicture()));
      break;
    case After::AsWritten:
      EXPECT_EQ(ReadFile(goldenPicture().string()), before);
      break;
    case After::TheProgramsPicture: {
      pc::Frame written;
      ASSERT_TRUE(ReadPng(goldenPicture().string(), written));
      EXPECT_EQ(written.width, committed.width);
      EXPECT_EQ(written.height, committed.height);
      EXPECT_EQ(DifferingPixels(written, committed), 0u);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Goldens, GoldenCheckPicture,
    ::testing::Values(
        RebaselineCase{"DeflatedOtherwisePasses", "", Golden::DeflatedOtherwise, 0,
                       After::AsWritten},
        RebaselineCase{"OnePixelChangedFails", "", Golden::OnePixelChanged, 1, After::AsWritten},
        RebaselineCase{"MissingFails", "", Golden::Missing, 1, After::Absent},
        RebaselineCase{"MissingWrittenByMissing", "missing", Golden::Missing, 0,
                       After::TheProgramsPicture},
        RebaselineCase{"ChangedKeptByMissing", "missing", Golden::OnePixelChanged, 1,
                       After::AsWritten},
        RebaselineCase{"MissingWrittenByAll", "1", Golden::Missing, 0, After::TheProgramsPicture},
        RebaselineCase{"ChangedRewrittenByAll", "1", Golden::OnePixelChanged, 0,
                       After::TheProgramsPicture},
        // The same picture deflated otherwise is no change to rewrite.
        RebaselineCase{"DeflatedOtherwiseKeptByAll", "1", Golden::DeflatedOtherwise, 0,
                       After::AsWritten},
        RebaselineCase{"UnknownSettingRefused", "yes", Golden::Missing, 2, After::Absent}),
    [](const ::testing::TestParamInfo<RebaselineCase>& param) { return param.param.name; });

TEST_F(GoldenCheck, AChangedPixelIsNamedAndShownRedInTheDifferencePicture) {
  // Given a golden picture with one pixel changed
  MakeGoldenPicture(Golden::OnePixelChanged);
  if (HasFatalFailure()) return;
  // When golden_check runs the case
  const testing_support::ProcessResult r = Check("picture", "");
  // Then it fails naming one differing pixel, and keeps the program's picture
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("picture-first.png: 1 pixels differ"), std::string::npos) << r.err;
  pc::Frame actual;
  ASSERT_TRUE(ReadPng((workDir() / "picture-first.actual.png").string(), actual));
  EXPECT_EQ(DifferingPixels(actual, committed), 0u);
  // And the difference picture is red at that pixel only
  pc::Frame diff;
  ASSERT_TRUE(ReadPng((workDir() / "picture-first.diff.png").string(), diff));
  ASSERT_EQ(diff.width, committed.width);
  ASSERT_EQ(diff.height, committed.height);
  std::vector<std::size_t> red;
  for (std::size_t i = 0; i < diff.pixels.size(); ++i) {
    if (diff.pixels[i] == pc::MakeRgb(255, 0, 0)) red.push_back(i);
  }
  EXPECT_EQ(red, std::vector<std::size_t>{kChangedY * committed.width + kChangedX});
}

TEST_F(GoldenCheck, ATextPassesWithTheSameBytesAndFailsWithOneByteChanged) {
  // Given the committed golden text as the case's golden file
  std::string text = ReadFile(kCommittedText);
  ASSERT_FALSE(text.empty());
  const fs::path golden = goldenDir / "text-final.txt";
  ASSERT_TRUE(WriteText(golden, text));
  // When golden_check runs the case, then it passes
  const testing_support::ProcessResult same = Check("text", "");
  EXPECT_EQ(same.exitCode, 0) << same.err;
  // Given the same text with its first byte changed
  text[0] = static_cast<char>(text[0] == 'x' ? 'y' : 'x');
  ASSERT_TRUE(WriteText(golden, text));
  // When golden_check runs the case, then it fails naming the first line
  const testing_support::ProcessResult changed = Check("text", "");
  EXPECT_EQ(changed.exitCode, 1);
  EXPECT_NE(changed.err.find("text-final.txt: differs at line 1:"), std::string::npos)
      << changed.err;
}

}  // namespace
