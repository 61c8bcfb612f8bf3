// Build tool: turns a program's headless snapshot into its desktop icons.
//
//   make_icon SNAPSHOT.png OUT_DIR NAME [X Y W H [fill]]
//
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for every size desktops ask for. The part X Y W H of
// the snapshot (all of it by default) is shown as the monitor shows it (the 640 x 200 screen
// with its rows doubled), fitted into the square and centred on a transparent ground; with
// "fill" it is stretched over the whole square (a strip of colour bars, say). Each
// icon pixel takes the mean colour of the snapshot pixels it covers, lifted towards the
// brightest of them so that one-pixel lines stay visible at small sizes.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // 4 bytes a pixel, rows top to bottom
};

bool ReadRgba(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

bool WriteRgba(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

// The icon of `size` pixels from the part (x0, y0, w, h) of `shot`, whose rows are shown
// `rowScale` times.
Image MakeIcon(const Image& shot, int x0, int y0, int w, int h, int rowScale, bool fill, int size) {
  Image icon;
  icon.width = icon.height = size;
  icon.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  const double shownW = w;
  const double shownH = static_cast<double>(h) * rowScale;
  const double scale = size / std::max(shownW, shownH);  // icon pixels per shown pixel
  const int iconW = fill ? size : std::max(1, static_cast<int>(std::lround(shownW * scale)));
  const int iconH = fill ? size : std::max(1, static_cast<int>(std::lround(shownH * scale)));
  const int left = (size - iconW) / 2;
  const int top = (size - iconH) / 2;
  for (int iy = 0; iy < iconH; ++iy) {
    const int sy0 = y0 + iy * h / iconH;
    const int sy1 = std::max(sy0 + 1, y0 + (iy + 1) * h / iconH);
    for (int ix = 0; ix < iconW; ++ix) {
      const int sx0 = x0 + ix * w / iconW;
      const int sx1 = std::max(sx0 + 1, x0 + (ix + 1) * w / iconW);
      double sum[3] = {0, 0, 0};
      int brightest[3] = {0, 0, 0};
      int brightestLevel = -1;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const unsigned char* p = &shot.rgba[(static_cast<std::size_t>(sy) * shot.width + sx) * 4];
          const int level = p[0] + p[1] + p[2];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
          if (level > brightestLevel) {
            brightestLevel = level;
            for (int c = 0; c < 3; ++c) brightest[c] = p[c];
          }
        }
      }
      const double count = static_cast<double>(sy1 - sy0) * (sx1 - sx0);
      unsigned char* q = &icon.rgba[(static_cast<std::size_t>(top + iy) * size + left + ix) * 4];
      for (int c = 0; c < 3; ++c) {
        const double mean = sum[c] / count;
        q[c] = static_cast<unsigned char>(std::lround(std::max(mean, 0.75 * brightest[c])));
      }
      q[3] = 255;
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fill = argc == 9 && std::string(argv[8]) == "fill";
  if (argc != 4 && argc != 8 && !fill) {
    std::fprintf(stderr, "usage: make_icon SNAPSHOT.png OUT_DIR NAME [X Y W H [fill]]\n");
    return 2;
  }
  Image shot;
  if (!ReadRgba(argv[1], shot)) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  int x = 0, y = 0, w = shot.width, h = shot.height;
  if (argc >= 8) {
    x = std::atoi(argv[4]);
    y = std::atoi(argv[5]);
    w = std::atoi(argv[6]);
    h = std::atoi(argv[7]);
  }
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > shot.width || y + h > shot.height) {
    std::fprintf(stderr, "make_icon: the part %d %d %d %d lies outside %s\n", x, y, w, h, argv[1]);
    return 2;
  }
  // The 640 x 200 screen is shown with its rows doubled.
  const int rowScale = shot.height == 200 ? 2 : 1;
  for (const int size : kSizes) {
    const std::filesystem::path dir = std::filesystem::path(argv[2]) /
                                      (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / (std::string(argv[3]) + ".png")).string();
    if (error || !WriteRgba(path, MakeIcon(shot, x, y, w, h, rowScale, fill, size))) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
