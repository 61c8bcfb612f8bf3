// Every screen at 4:3, as on the PC's monitor: the window's --aspect 4:3 and the page's switch
// show the picture through the same stretch.
#pragma once

#include "pc/frame.h"

namespace hosts {

// The 4:3 picture is 640 x 480 native lines high.
inline constexpr int kAspectWidth = 640;
inline constexpr int kAspectHeight = 480;

// With --aspect 4:3 every screen fills a 4:3 picture of 640 x 480 native lines' height, as on
// the PC's monitor: the largest whole zoom at which 640 x 480 fits `windowWidth` x
// `windowHeight` (at least 1).
int AspectZoom(int windowWidth, int windowHeight);

// `frame` drawn at 4:3 and `zoom`: (width x zoom) x (480 x zoom) pixels into `out`. Columns are
// repeated `zoom` times; rows first by the largest whole factor that fits (400 lines 1 x zoom,
// 200 lines 2 x zoom), then stretched the rest of the way to the height: each shown row takes
// the one or two rows of the whole-zoomed picture that it covers by their share, so that an
// edge greys one shown row at most. A 480-line frame is only zoomed.
void StretchToAspect(const pc::Frame& frame, int zoom, pc::Frame& out);

}  // namespace hosts
