/*
 * Writes the emulated screen to a file, as UTF-8 text or as a PNG, and picks names for such files.
 * WriteSnapshot chooses by the path's ending: ".txt" takes the characters of the text screen, and
 * every other name gets the rendered frame as a PNG. On the PNG path a single CheckedFile receives
 * both the bytes and the errors of libpng, so each way out after it is opened ends in its Close,
 * which gives the result and the error text.
 */
#include "hosts/snapshot.h"

#ifdef PC_HAVE_PNG
#include <png.h>
#endif

#include <cstdio>
#include <memory>
#include <vector>

#include "hosts/checked_file.h"
#include "pc/cp437.h"

namespace hosts {

bool IsSnapshotName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A bare ".png" has no name before its extension and is refused; "a.png", with five characters,
  // is the shortest kind accepted.
  if (name.size() <= 4) return false;
  const std::string_view extension = name.substr(name.size() - 4);
  return extension == ".png" || extension == ".txt";
}

#ifdef PC_HAVE_PNG
namespace {

// libpng writes through the checked file; its own errors become the file's failure instead
// of a line of its own on standard error.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  static_cast<CheckedFile*>(png_get_io_ptr(png))->Write(data, size);
}
void PngFlush(png_structp) {}
// libpng requires that its error handler does not return: the message is recorded in the file
// first, then the jump lands in WritePng's setjmp branch, which frees the structs.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  static_cast<CheckedFile*>(png_get_error_ptr(png))->Fail(message);
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

}  // namespace
#endif

bool WritePng(const std::string& path, const pc::Frame& frame, std::string& error) {
#ifndef PC_HAVE_PNG
  (void)frame;
  error = path + ": this build writes no PNG files";
  return false;
#else
  CheckedFile file(path);
  if (file.Failed()) return file.Close(error);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, &PngError, &PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    file.Fail("out of memory");
    return file.Close(error);
  }
  // Three bytes a pixel, one row reused for the whole picture. It is built before setjmp, so a
  // jump out of libpng skips no destructor and the vector is still released on return.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return file.Close(error);
  }
  png_set_write_fn(png, &file, &PngWrite, &PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Speed over the last bytes: the screens hold few colours in long runs, which deflate's
  // fast level packs well without row filters (a busy 640 x 480 screen in a third of the
  // adaptive filters' and level 6's instructions, at about 1.3 times their size).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 2);
  png_write_info(png, info);
  // A failed write does not jump by itself, since PngWrite returns normally; testing the file
  // before each row stops the work early.
  for (int y = 0; y < frame.height && !file.Failed(); ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const pc::Rgb c = frame.At(x, y);
      // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x0000AA becomes the bytes
      // 0, 0, 170.
      row[x * 3 + 0] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  if (!file.Failed()) png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.Close(error);
#endif
}

// Trailing spaces are dropped from each row, but the row itself stays, so a blank one gives an
// empty line and the line count is always kRows.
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

// Counts up from 1 until a name cannot be opened for reading: with "shot-001.png" present, the
// stem "shot" gives "shot-002.png". The file is not created here, so the name is not reserved.
std::string FreshPngName(const std::string& stem) {
  for (int n = 1;; ++n) {
    char name[512];
    std::snprintf(name, sizeof name, "%s-%03d.png", stem.c_str(), n);
    if (FILE* f = std::fopen(name, "rb")) {
      std::fclose(f);
      continue;
    }
    return name;
  }
}

}  // namespace hosts
