#include "pc/machine.h"

#include "pc/font.h"

namespace pc {

Rgb TextColour(int index) {
  return StandardColour(index);
}

void Machine::SetMode(VideoMode mode) {
  mode_ = mode;
  ttyColumn = ttyRow = 0;
  switch (mode) {
    case VideoMode::kText:
      text_.Clear(0x07);
      break;
    case VideoMode::kCga640:
      cga_.Clear();
      text_.SetCursor(0, 0);
      break;
    case VideoMode::kVga640x480:
      vga_.Reset();
      text_.SetCursor(0, 0);
      break;
  }
}

void Machine::Render(Frame& frame) const {
  switch (mode_) {
    case VideoMode::kText: {
      frame.Resize(TextScreen::kColumns * 8, TextScreen::kRows * 16);
      frame.border = 0;
      for (int row = 0; row < TextScreen::kRows; ++row) {
        for (int col = 0; col < TextScreen::kColumns; ++col) {
          const TextCell& cell = text_.At(col, row);
          const Rgb fg = TextColour(cell.attr & 15);
          const Rgb bg = TextColour((cell.attr >> 4) & 7);
          for (int gy = 0; gy < 16; ++gy) {
            const std::uint8_t bits = kFont8x16[cell.ch][gy];
            Rgb* out =
                &frame.pixels[static_cast<std::size_t>(row * 16 + gy) * frame.width + col * 8];
            for (int gx = 0; gx < 8; ++gx) out[gx] = (bits & (0x80 >> gx)) ? fg : bg;
          }
        }
      }
      break;
    }
    case VideoMode::kCga640: {
      frame.Resize(CgaScreen::kWidth, CgaScreen::kHeight);
      frame.border = 0;
      for (int y = 0; y < CgaScreen::kHeight; ++y) {
        const std::uint8_t* row = cga_.Row(y);
        Rgb* out = &frame.pixels[static_cast<std::size_t>(y) * frame.width];
        for (int x = 0; x < CgaScreen::kWidth; ++x) {
          out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0);
        }
      }
      break;
    }
    case VideoMode::kVga640x480:
      vga_.ScanOut(frame);
      break;
  }
}

}  // namespace pc
