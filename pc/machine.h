// The emulated PC: text screen, keyboard buffer, CGA and VGA graphics screens, which of them is
// displayed, and the host that runs it.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/cga_screen.h"
#include "pc/frame.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/text_screen.h"
#include "pc/vga_adapter.h"

namespace pc {

enum class VideoMode {
  kText,       // 80 x 25 colour text
  kCga640,     // CGA 640 x 200, two colours
  kVga640x480  // VGA 640 x 480, 16 colours, planar
};

// A character that the graphics library's OutText or OutTextXY drew whole, in the 8 x 8 font at
// size 1, with its top-left pixel at (x, y) on the screen. Front ends that cannot show pixels as
// fine as the font's (the terminal) show such characters as characters. The library keeps one per
// place until the mode changes, a viewport around it is cleared or another character is drawn over
// it; drawing of other kinds may have changed its pixels since, which a front end checks.
struct DrawnChar {
  std::int32_t x = 0, y = 0;
  std::uint8_t code = 0;
  friend bool operator==(const DrawnChar&, const DrawnChar&) = default;
};

class Machine {
 public:
  explicit Machine(Host& host) : host_(&host) {}

  TextScreen& Text() { return text_; }
  const TextScreen& Text() const { return text_; }
  Keyboard& Keys() { return keyboard_; }
  CgaScreen& Cga() { return cga_; }
  const CgaScreen& Cga() const { return cga_; }
  VgaAdapter& Vga() { return vga_; }
  const VgaAdapter& Vga() const { return vga_; }
  Host& GetHost() { return *host_; }

  VideoMode Mode() const { return mode_; }
  // Switches the displayed mode as the video BIOS does: the new mode's screen is cleared; the
  // text screen comes back blank with the cursor at the top left.
  void SetMode(VideoMode mode);

  // The displayed screen at its native grid: text 640 x 400 with the 8 x 16 characters (no
  // cursor), CGA 640 x 200, VGA 640 x 480 through palette and DAC.
  void Render(Frame& frame) const;
  // What a reader last rendered: the mode and the epoch of its screen's changes.
  struct ScreenMark {
    VideoMode mode = VideoMode::kText;
    std::uint32_t epoch = 0;  // 0: nothing rendered yet
  };
  // Renders into `frame` only the pieces of pixel rows (see PieceMask) that may have changed
  // since `mark`, the whole screen for a fresh mark or after a mode switch, and sets
  // pieces[y] to the pieces of pixel row y it rendered (one entry per row of the frame, all
  // bits of the row's width for the whole screen); then `mark` stands for this picture. The
  // pieces not rendered keep what `frame` held, which must be the picture `mark` stood for.
  // The result is what Render gives.
  void RenderChanges(Frame& frame, ScreenMark& mark, std::vector<PieceMask>& pieces) const;
  // The pieces that RenderChanges(frame, mark, pieces) would render now, without rendering
  // them and with `mark` kept; false when it would render the whole screen (a fresh mark, a
  // mode switch), `pieces` then left as it is. A reader can so keep what those pieces show now.
  bool ChangedPieces(const ScreenMark& mark, std::vector<PieceMask>& pieces) const;

  Nanos Now() const { return host_->Now(); }

  // The characters drawn whole on the graphics screen, at most 4096, the oldest first; the
  // graphics library keeps the list.
  std::vector<DrawnChar>& DrawnText() { return drawnText_; }
  const std::vector<DrawnChar>& DrawnText() const { return drawnText_; }

  // The video BIOS's teletype cursor in a graphics mode (character cells of 8 x 8 on the CGA
  // screen, 8 x 16 on the VGA screen); a mode switch puts it at the top left.
  int ttyColumn = 0;
  int ttyRow = 0;

 private:
  Host* host_;
  TextScreen text_;
  Keyboard keyboard_;
  CgaScreen cga_;
  VgaAdapter vga_;
  VideoMode mode_ = VideoMode::kText;
  std::vector<DrawnChar> drawnText_;
};

// The 16 colours of the text screen's attributes: the standard colours (pc/colours.h).
Rgb TextColour(int index);

}  // namespace pc
