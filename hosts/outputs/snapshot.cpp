#include "hosts/outputs/snapshot.h"

#ifdef PC_HAVE_PNG
#include <png.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/core/message_item.h"
#include "hosts/outputs/checked_file.h"
#include "pc/cp437.h"

namespace hosts {

bool IsSnapshotName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() <= 4) return false;
  const std::string_view extension = name.substr(name.size() - 4);
  return extension == ".png" || extension == ".txt";
}

#ifdef PC_HAVE_PNG
namespace {

// Where an encoded picture goes, besides a checked file: memory (a report's pictures), with
// the checked file's way of keeping its first failure.
struct MemorySink {
  std::string bytes;
  std::string reason;
  bool Write(const void* data, std::size_t size) {
    if (Failed()) return false;
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  void Fail(std::string why) {
    if (reason.empty()) reason = std::move(why);
  }
  bool Failed() const { return !reason.empty(); }
};

// libpng writes through the sink; its own errors become the sink's failure instead of a line
// of its own on standard error.
template <typename Sink>
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  static_cast<Sink*>(png_get_io_ptr(png))->Write(data, size);
}
void PngFlush(png_structp) {}
template <typename Sink>
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  static_cast<Sink*>(png_get_error_ptr(png))->Fail(message);
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// A frame of at most 256 colours as a palette and one index per pixel.
struct IndexedFrame {
  std::array<pc::Rgb, 256> palette{};  // in the order the colours first appear
  int colours = 0;                     // entries of `palette` in use; 0: not indexed
  std::vector<std::uint8_t> indices;   // row-major, one byte per pixel
};

// Collects the colours of `frame` and each pixel's index into `out`; leaves no colours when the
// frame holds more than 256 (or no pixels). A small table addressed by a hash of the colour
// remembers where recent colours went; every slot holds a colour of the palette with its index
// (all start as the first pixel's), so a match needs no further check and only a miss looks
// through the palette.
void IndexColours(const pc::Frame& frame, IndexedFrame& out) {
  const std::size_t count = frame.pixels.size();
  out.colours = 0;
  out.indices.resize(count);
  if (count == 0) return;
  const pc::Rgb* pixels = frame.pixels.data();
  std::uint8_t* indices = out.indices.data();
  struct Slot {
    pc::Rgb colour;
    int index;
  };
  std::array<Slot, 256> recent;
  recent.fill({pixels[0], 0});
  out.palette[0] = pixels[0];
  int colours = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const pc::Rgb c = pixels[i];
    Slot& slot = recent[(c * 0x9E3779B1U) >> 24];
    if (slot.colour != c) [[unlikely]] {
      int n = 0;
      while (n < colours && out.palette[n] != c) ++n;
      if (n == colours) {
        if (n == 256) {
          out.indices.clear();
          return;
        }
        out.palette[colours++] = c;
      }
      slot = {c, n};
    }
    indices[i] = static_cast<std::uint8_t>(slot.index);
  }
  out.colours = colours;
}

// The smallest bit depth PNG allows for `colours` palette entries.
int PaletteDepth(int colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// Packs one row of indices at `Depth` bits a pixel, leftmost pixel in the high bits; the last
// byte is padded with zero bits.
template <int Depth>
void PackRow(const std::uint8_t* indices, int width, png_byte* row) {
  constexpr int kPerByte = 8 / Depth;
  int x = 0;
  for (; x + kPerByte <= width; x += kPerByte) {
    unsigned byte = 0;
    for (int k = 0; k < kPerByte; ++k) byte = (byte << Depth) | indices[x + k];
    *row++ = static_cast<png_byte>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    for (int k = 0; k < kPerByte; ++k)
      byte = (byte << Depth) | (x + k < width ? indices[x + k] : 0U);
    *row = static_cast<png_byte>(byte);
  }
}

void PackRow(const std::uint8_t* indices, int width, int depth, png_byte* row) {
  switch (depth) {
    case 1:
      return PackRow<1>(indices, width, row);
    case 2:
      return PackRow<2>(indices, width, row);
    case 4:
      return PackRow<4>(indices, width, row);
    default:
      std::copy(indices, indices + width, row);
  }
}

// Writes the header, the rows and the end of the image through `png`: with a palette when
// `indexed` has colours, else as RGB; `row` is room for one row of RGB. libpng's errors jump
// out of it to the caller's setjmp, so it owns nothing that needs destroying.
template <typename Sink>
void WriteImage(png_structp png, png_infop info, const pc::Frame& frame,
                const IndexedFrame& indexed, std::vector<png_byte>& row, const Sink& file) {
  const auto width = static_cast<png_uint_32>(frame.width);
  const auto height = static_cast<png_uint_32>(frame.height);
  const bool palette = indexed.colours > 0;
  const int depth = palette ? PaletteDepth(indexed.colours) : 8;
  if (palette) {
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> entries{};
    for (int i = 0; i < indexed.colours; ++i) {
      const pc::Rgb c = indexed.palette[i];
      entries[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                    static_cast<png_byte>(c)};
    }
    png_set_PLTE(png, info, entries.data(), indexed.colours);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  // Speed over the last bytes: the screens hold few colours in long runs, which deflate's
  // fast level packs well without row filters. On a busy 640 x 480 screen of 16 colours at 4
  // bits a pixel, level 2 takes 0.8 of level 4's time, 0.6 of level 5's and 0.3 of level 6's,
  // at 1.1 to 1.16 times their size; row filters only make the file larger (Sub by 8 %, the
  // adaptive choice by 18 % and slower by half), and the run-length strategy, faster by a
  // third, makes it 1.4 times as large.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 2);
  png_write_info(png, info);
  for (int y = 0; y < frame.height && !file.Failed(); ++y) {
    if (palette) {
      PackRow(&indexed.indices[static_cast<std::size_t>(y) * frame.width], frame.width, depth,
              row.data());
    } else {
      for (int x = 0; x < frame.width; ++x) {
        const pc::Rgb c = frame.At(x, y);
        row[x * 3 + 0] = static_cast<png_byte>(c >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(c);
      }
    }
    png_write_row(png, row.data());
  }
  if (!file.Failed()) png_write_end(png, nullptr);
}

// Encodes `frame` into `sink`; a failure is the sink's.
template <typename Sink>
void EncodePng(const pc::Frame& frame, Sink& sink) {
  // A screen of this PC shows at most 16 colours, so a palette image carries its pixels in
  // a sixth of the bytes (or less) that deflate has to read.
  IndexedFrame indexed;
  IndexColours(frame, indexed);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, &PngError<Sink>, &PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    sink.Fail("out of memory");
    return;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return;
  }
  png_set_write_fn(png, &sink, &PngWrite<Sink>, &PngFlush);
  WriteImage(png, info, frame, indexed, row, sink);
  png_destroy_write_struct(&png, &info);
}

}  // namespace
#endif

bool WritePng(const std::string& path, const pc::Frame& frame, std::string& error) {
#ifndef PC_HAVE_PNG
  (void)frame;
  error = MessageItem(path) + ": this build writes no PNG files";
  return false;
#else
  CheckedFile file(path);
  if (!file.Failed()) EncodePng(frame, file);
  return file.Close(error);
#endif
}

bool EncodePng(const pc::Frame& frame, std::string& png, std::string& error) {
#ifndef PC_HAVE_PNG
  (void)frame, (void)png;
  error = "this build encodes no PNG pictures";
  return false;
#else
  MemorySink sink;
  EncodePng(frame, sink);
  if (sink.Failed()) {
    error = sink.reason;
    return false;
  }
  png = std::move(sink.bytes);
  return true;
#endif
}

std::string TextSnapshot(const pc::TextScreen& text) {
  std::string out;
  for (int y = 0; y < pc::TextScreen::kRows; ++y) {
    std::string line;
    for (int x = 0; x < pc::TextScreen::kColumns; ++x) {
      pc::AppendUtf8(line, pc::Cp437ToUnicode(text.At(x, y).ch));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

bool WriteSnapshot(const std::string& path, const pc::Machine& machine, std::string& error) {
  if (path.size() >= 4 && path.substr(path.size() - 4) == ".txt") {
    return WriteWholeFile(path, TextSnapshot(machine.Text()), error);
  }
  pc::Frame frame;
  machine.Render(frame);
  return WritePng(path, frame, error);
}

}  // namespace hosts
