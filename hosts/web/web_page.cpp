// The page's own module (pc-page.js): what the page asks synchronously while the program runs
// in its worker: the PC key of a keyboard event, from the key table of every front end, and
// the 4:3 view of a picture, through the window's stretch. So the page keeps no copy of either.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/core/aspect.h"
#include "hosts/web/web_keys.h"
#include "pc/frame.h"

namespace {

// The page hands over a keydown event through this buffer: the event's code and its key text,
// each as UTF-8 ending in a zero byte, in the buffer's two halves.
constexpr std::size_t kKeyTextSize = 64;
char keyEvent[2 * kKeyTextSize];

// The picture to stretch, as the page's RGBA bytes, and the stretched one.
std::vector<std::uint8_t> picture;
int pictureWidth = 0;
int pictureHeight = 0;
std::vector<std::uint8_t> stretched;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* PcKeyEventBuffer() {
  return keyEvent;
}

// The PC key of the event in the buffer with `modifiers` held: code | scan << 8, 65536 for the
// Pause key (which pauses the program, hosts/web/web_display.cpp), or -1 when the PC has none.
EMSCRIPTEN_KEEPALIVE int PcKeyOf(int modifiers) {
  keyEvent[kKeyTextSize - 1] = keyEvent[2 * kKeyTextSize - 1] = '\0';
  if (hosts::web::IsPauseFromBrowser(keyEvent)) return 0x10000;
  const auto stroke = hosts::web::KeyFromBrowser(keyEvent, keyEvent + kKeyTextSize,
                                                 static_cast<unsigned>(modifiers));
  return stroke ? stroke->code | stroke->scan << 8 : -1;
}

// Room for a picture of `width` x `height` RGBA pixels, which the page fills before PcStretch.
EMSCRIPTEN_KEEPALIVE std::uint8_t* PcPictureBuffer(int width, int height) {
  pictureWidth = width;
  pictureHeight = height;
  picture.resize(static_cast<std::size_t>(width) * height * 4);
  return picture.data();
}

// The picture of the buffer at 4:3 and `zoom` ((width x zoom) x (480 x zoom) RGBA pixels), as
// the window's --aspect 4:3 shows it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PcStretch(int zoom) {
  pc::Frame frame;
  frame.Resize(pictureWidth, pictureHeight);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint8_t* p = &picture[i * 4];
    frame.pixels[i] = static_cast<pc::Rgb>(p[0]) << 16 | static_cast<pc::Rgb>(p[1]) << 8 | p[2];
  }
  pc::Frame out;
  hosts::StretchToAspect(frame, zoom, out);
  stretched.resize(out.pixels.size() * 4);
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    std::uint8_t* q = &stretched[i * 4];
    q[0] = static_cast<std::uint8_t>(out.pixels[i] >> 16);
    q[1] = static_cast<std::uint8_t>(out.pixels[i] >> 8);
    q[2] = static_cast<std::uint8_t>(out.pixels[i]);
    q[3] = 255;
  }
  return stretched.data();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
