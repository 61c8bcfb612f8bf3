// The GIF image compression, read back by giflib's decoder: every minimum code size, runs of
// one index as a stored frame's transparent pixels give them, noise that fills the table of
// strings again and again, and images of a few pixels.
#include "hosts/outputs/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The bytes of a GIF in memory, written and read through giflib's callbacks.
struct Memory {
  std::vector<std::uint8_t> bytes;
  std::size_t read = 0;
};

int WriteToMemory(GifFileType* gif, const GifByteType* data, int length) {
  auto* memory = static_cast<Memory*>(gif->UserData);
  memory->bytes.insert(memory->bytes.end(), data, data + length);
  return length;
}

int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto* memory = static_cast<Memory*>(gif->UserData);
  const auto n =
      std::min<std::size_t>(static_cast<std::size_t>(length), memory->bytes.size() - memory->read);
  std::memcpy(data, memory->bytes.data() + memory->read, n);
  memory->read += n;
  return static_cast<int>(n);
}

// A one-image GIF of `indices` (width x height) compressed by GifLzw, decoded again.
std::vector<std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& indices, int width, int height,
                                    int bits) {
  Memory memory;
  int error = 0;
  GifFileType* out = EGifOpen(&memory, &WriteToMemory, &error);
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(EGifPutScreenDesc(out, width, height, bits, 0, nullptr), GIF_OK);
  std::vector<GifColorType> colours(static_cast<std::size_t>(1) << bits);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = GifColorType{static_cast<GifByteType>(i), 0, 0};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EXPECT_EQ(EGifPutImageDesc(out, 0, 0, width, height, false, map), GIF_OK);
  GifFreeMapObject(map);
  const int minCodeSize = std::max(2, bits);
  hosts::GifLzw lzw;
  std::vector<std::uint8_t> blocks;
  lzw.Compress(indices.data(), indices.size(), minCodeSize, blocks);
  for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u) {
    EXPECT_GT(blocks[at], 0);
    EXPECT_LE(at + blocks[at] + 1u, blocks.size());
    EXPECT_EQ(
        at == 0 ? EGifPutCode(out, minCodeSize, &blocks[at]) : EGifPutCodeNext(out, &blocks[at]),
        GIF_OK);
  }
  EXPECT_EQ(EGifPutCodeNext(out, nullptr), GIF_OK);
  EXPECT_EQ(EGifCloseFile(out, &error), GIF_OK);

  GifFileType* in = DGifOpen(&memory, &ReadFromMemory, &error);
  EXPECT_NE(in, nullptr);
  std::vector<std::uint8_t> decoded;
  if (!in) return decoded;
  EXPECT_EQ(DGifSlurp(in), GIF_OK) << GifErrorString(in->Error);
  if (in->ImageCount == 1) {
    const SavedImage& image = in->SavedImages[0];
    decoded.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(width) * height);
  }
  DGifCloseFile(in, &error);
  return decoded;
}

// A decoder of the test's own that reads the codes to the end code as GIF89a says and fails
// on anything else: a code out of place, bytes left after the end code.
std::vector<std::uint8_t> StrictDecode(const std::vector<std::uint8_t>& blocks, int minCodeSize,
                                       bool& ok) {
  std::vector<std::uint8_t> data;
  for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u) {
    data.insert(data.end(), blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                blocks.begin() + static_cast<std::ptrdiff_t>(at + blocks[at]) + 1);
  }
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  std::vector<std::vector<std::uint8_t>> table;
  unsigned width = 0;
  auto reset = [&] {
    table.assign(end + 1, {});
    for (unsigned i = 0; i < clear; ++i) table[i] = {static_cast<std::uint8_t>(i)};
    width = static_cast<unsigned>(minCodeSize) + 1;
  };
  reset();
  std::size_t bit = 0;
  auto read = [&](unsigned& code) {
    if (bit + width > data.size() * 8) return false;
    code = 0;
    for (unsigned i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
    return true;
  };
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> previous;
  ok = false;
  unsigned code = 0;
  if (!read(code) || code != clear) return out;
  while (read(code)) {
    if (code == clear) {
      reset();
      previous.clear();
      continue;
    }
    if (code == end) {
      ok = (data.size() * 8 - bit) < 8;  // nothing but the last byte's padding after it
      return out;
    }
    std::vector<std::uint8_t> string;
    if (code < table.size() && (code < clear || !table[code].empty())) {
      string = table[code];
    } else if (code == table.size() && !previous.empty()) {
      string = previous;
      string.push_back(previous[0]);
    } else {
      return out;  // a code the table does not have
    }
    if (!previous.empty() && table.size() < 4096) {
      std::vector<std::uint8_t> added = previous;
      added.push_back(string[0]);
      table.push_back(added);
    }
    if (table.size() == (1u << width) && width < 12) ++width;
    out.insert(out.end(), string.begin(), string.end());
    previous = string;
  }
  return out;
}

TEST(GifLzw, CodesEndWithTheEndCodeAtTheWidthADecoderReads) {
  // Given indices whose last code fills the table to a width's limit, and others around it
  for (int minCodeSize = 2; minCodeSize <= 8; ++minCodeSize) {
    for (std::size_t count = 1; count <= 40; ++count) {
      std::vector<std::uint8_t> indices;
      for (std::size_t i = 0; i < count; ++i) indices.push_back(static_cast<std::uint8_t>(i % 3));
      // When compressed
      hosts::GifLzw lzw;
      std::vector<std::uint8_t> blocks;
      lzw.Compress(indices.data(), indices.size(), minCodeSize, blocks);
      // Then a strict decoder finds the indices and the end code, and nothing after it
      bool ok = false;
      EXPECT_EQ(StrictDecode(blocks, minCodeSize, ok), indices) << minCodeSize << " " << count;
      EXPECT_TRUE(ok) << minCodeSize << " " << count;
    }
  }
}

TEST(GifLzw, DecodesToTheIndicesAtEveryCodeSize) {
  for (int bits = 1; bits <= 8; ++bits) {
    const int colours = 1 << bits;
    struct Image {
      const char* what;
      int width, height;
      std::vector<std::uint8_t> indices;
    };
    std::vector<Image> images;
    // Given noise that fills the table of strings many times over
    {
      Image noise{"noise", 640, 480, {}};
      std::uint32_t state = 12345u + static_cast<std::uint32_t>(bits);
      for (int i = 0; i < noise.width * noise.height; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.indices.push_back(static_cast<std::uint8_t>((state >> 16) % colours));
      }
      images.push_back(noise);
    }
    // a stored frame's shape: transparent runs with a figure's outlines in them
    {
      Image figure{"figure", 400, 240, std::vector<std::uint8_t>(400 * 240, 0)};
      for (int y = 0; y < figure.height; ++y) {
        const int x = y * (figure.width - 1) / (figure.height - 1);
        figure.indices[static_cast<std::size_t>(y) * figure.width + x] =
            static_cast<std::uint8_t>(colours - 1);
        figure.indices[static_cast<std::size_t>(y) * figure.width] = 1;
      }
      images.push_back(figure);
    }
    // one index all over, a run long enough to outgrow every code width
    images.push_back({"run", 1000, 1000, std::vector<std::uint8_t>(1000 * 1000, 1)});
    // and images of one and of two pixels
    images.push_back({"one pixel", 1, 1, {static_cast<std::uint8_t>(colours - 1)}});
    images.push_back({"two pixels", 2, 1, {0, static_cast<std::uint8_t>(colours - 1)}});
    for (const Image& image : images) {
      // When compressed and decoded again
      const std::vector<std::uint8_t> decoded =
          RoundTrip(image.indices, image.width, image.height, bits);
      // Then the indices come back as they went in, for giflib and for the strict decoder
      EXPECT_TRUE(decoded == image.indices) << image.what << " at " << bits << " bits";
      hosts::GifLzw lzw;
      std::vector<std::uint8_t> blocks;
      lzw.Compress(image.indices.data(), image.indices.size(), std::max(2, bits), blocks);
      bool ok = false;
      EXPECT_TRUE(StrictDecode(blocks, std::max(2, bits), ok) == image.indices)
          << image.what << " at " << bits << " bits";
      EXPECT_TRUE(ok) << image.what << " at " << bits << " bits";
    }
  }
}

}  // namespace
