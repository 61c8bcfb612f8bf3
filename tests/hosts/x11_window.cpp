// A test tool for the window host on an X server without a window manager:
//   x11_window close WINDOW            asks the window to close, as a window manager's close
//                                      button does (WM_DELETE_WINDOW)
//   x11_window compare WINDOW PNG      checks that the window shows the native-grid picture of
//                                      PNG: zoomed by the largest whole factor that fits (rows
//                                      doubled for a 200-line picture), centred, one colour
//                                      around it. Prints "border RRGGBB" and, for a 400-line
//                                      text picture, "cursor COLUMN ROW RRGGBB" when a cursor
//                                      underline is seen or "cursor none".
//   x11_window compare WINDOW PNG FIRST LAST
//                                      the same for the native rows FIRST to LAST only
//   x11_window extent WINDOW           prints "extent X Y W H": the bounding box of the pixels
//                                      whose colour differs from the window's top-left corner
//   x11_window blank PNG               exit 0 when every pixel of PNG has the same colour
//   x11_window same PNG OTHER_PNG      exit 0 when the two PNGs show the same pixels, however
//                                      each file is encoded
//   x11_window manage                  runs as a minimal window manager until killed: maps and
//                                      configures windows as asked and handles the fullscreen
//                                      state (_NET_WM_STATE_FULLSCREEN) by covering the screen
// Exit status: 0 yes, 1 no, 2 the tool could not do its work.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "pc/frame.h"
#include "tests/support/run_program.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "x11_window: %s\n", what);
  return 2;
}

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return Fail("cannot send");
  XSync(display, False);
  return 0;
}

bool xError = false;
int RecordError(Display*, XErrorEvent*) {
  xError = true;
  return 0;
}

bool Grab(Display* display, Window window, pc::Frame& frame) {
  XSetErrorHandler(&RecordError);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || xError) return false;
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask),
            bs = Shift(image->blue_mask);
  frame.Resize(attributes.width, attributes.height);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      frame.pixels[static_cast<std::size_t>(y) * frame.width + x] =
          pc::MakeRgb(static_cast<unsigned>((p & image->red_mask) >> rs) & 255,
                      static_cast<unsigned>((p & image->green_mask) >> gs) & 255,
                      static_cast<unsigned>((p & image->blue_mask) >> bs) & 255);
    }
  }
  XDestroyImage(image);
  return true;
}

int Compare(Display* display, Window window, const char* pngPath, int firstRow = 0,
            int lastRow = 1 << 30) {
  pc::Frame expected;
  if (!testing_support::ReadPng(pngPath, expected)) return Fail("cannot read the PNG");
  pc::Frame shown;
  if (!Grab(display, window, shown)) return Fail("cannot read the window's pixels");
  const int repeat = expected.height <= 200 ? 2 : 1;
  const int zoom =
      std::min(shown.width / expected.width, shown.height / (expected.height * repeat));
  if (zoom < 1) {
    std::printf("window %dx%d is smaller than the picture\n", shown.width, shown.height);
    return 1;
  }
  const int pictureWidth = expected.width * zoom;
  const int pictureHeight = expected.height * repeat * zoom;
  const int left = (shown.width - pictureWidth) / 2;
  const int top = (shown.height - pictureHeight) / 2;

  // Outside the picture: one colour.
  std::set<pc::Rgb> border;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const bool inside =
          x >= left && x < left + pictureWidth && y >= top && y < top + pictureHeight;
      if (!inside) border.insert(shown.At(x, y));
    }
  }
  if (border.size() > 1) {
    std::printf("the border has %zu colours\n", border.size());
    return 1;
  }
  if (!border.empty()) std::printf("border %06x\n", *border.begin());

  // Inside: each native pixel as a zoom x (zoom * repeat) block. Differences are allowed only
  // as a text cursor: within the last two rows of one 8 x 16 cell, in one colour.
  const bool text = expected.width == 640 && expected.height == 400;
  std::map<std::pair<int, int>, std::set<pc::Rgb>> cursorCells;
  int faults = 0;
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const int nx = x / zoom;
      const int ny = y / (zoom * repeat);
      if (ny < firstRow || ny > lastRow) continue;
      const pc::Rgb want = expected.At(nx, ny);
      const pc::Rgb got = shown.At(left + x, top + y);
      if (got == want) continue;
      if (text && ny % 16 >= 14) {
        cursorCells[{nx / 8, ny / 16}].insert(got);
        continue;
      }
      if (++faults <= 5) {
        std::printf("pixel %d,%d (native %d,%d): shown %06x, expected %06x\n", left + x, top + y,
                    nx, ny, got, want);
      }
    }
  }
  if (faults > 0) {
    std::printf("%d pixels differ\n", faults);
    return 1;
  }
  if (cursorCells.size() > 1 ||
      (cursorCells.size() == 1 && cursorCells.begin()->second.size() != 1)) {
    std::printf("differences in the cursor rows of %zu cells\n", cursorCells.size());
    return 1;
  }
  if (text) {
    if (cursorCells.empty()) {
      std::printf("cursor none\n");
    } else {
      const auto& [cell, colours] = *cursorCells.begin();
      // The whole underline must be there, not a part of it.
      const int x0 = left + cell.first * 8 * zoom;
      const int y0 = top + (cell.second * 16 + 14) * zoom;
      for (int y = y0; y < y0 + 2 * zoom; ++y) {
        for (int x = x0; x < x0 + 8 * zoom; ++x) {
          if (shown.At(x, y) != *colours.begin()) {
            std::printf("a partial cursor in cell %d,%d\n", cell.first, cell.second);
            return 1;
          }
        }
      }
      std::printf("cursor %d %d %06x\n", cell.first, cell.second, *colours.begin());
    }
  }
  return 0;
}

int Extent(Display* display, Window window) {
  pc::Frame shown;
  if (!Grab(display, window, shown)) return Fail("cannot read the window's pixels");
  const pc::Rgb corner = shown.At(0, 0);
  int x1 = shown.width, y1 = shown.height, x2 = -1, y2 = -1;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (shown.At(x, y) == corner) continue;
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
    }
  }
  if (x2 < 0) {
    std::printf("extent none\n");
    return 1;
  }
  std::printf("extent %d %d %d %d\n", x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  return 0;
}

// The fullscreen part of a window manager, as desktops implement it for _NET_WM_STATE.
int Manage(Display* display) {
  const Window root = DefaultRootWindow(display);
  const Atom netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom netCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  // Announce the manager as the EWMH asks, so that clients use the fullscreen state.
  const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(display, root, netCheck, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, check, netCheck, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, check, netName, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("x11_window"), 10);
  const Atom supported[] = {wmState, fullscreen};
  XChangeProperty(display, root, netSupported, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
  XSync(display, False);
  std::printf("managing\n");
  std::fflush(stdout);

  std::map<Window, XWindowChanges> windowed;  // geometry before fullscreen
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  auto setFullscreen = [&](Window w, bool on) {
    if (on == (windowed.count(w) > 0)) return;
    if (on) {
      XWindowAttributes a;
      XGetWindowAttributes(display, w, &a);
      XWindowChanges before{};
      before.x = a.x;
      before.y = a.y;
      before.width = a.width;
      before.height = a.height;
      windowed[w] = before;
      XMoveResizeWindow(display, w, 0, 0, static_cast<unsigned>(screenWidth),
                        static_cast<unsigned>(screenHeight));
      XChangeProperty(display, w, wmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    } else {
      XWindowChanges before = windowed[w];
      windowed.erase(w);
      XMoveResizeWindow(display, w, before.x, before.y, static_cast<unsigned>(before.width),
                        static_cast<unsigned>(before.height));
      XChangeProperty(display, w, wmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
  };
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MapRequest:
        XMapWindow(display, event.xmaprequest.window);
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = event.xconfigurerequest;
        XWindowChanges changes{};
        changes.x = r.x;
        changes.y = r.y;
        changes.width = r.width;
        changes.height = r.height;
        changes.border_width = r.border_width;
        changes.sibling = r.above;
        changes.stack_mode = r.detail;
        XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &changes);
        break;
      }
      case ClientMessage: {
        const XClientMessageEvent& m = event.xclient;
        if (m.message_type != wmState) break;
        if (static_cast<Atom>(m.data.l[1]) != fullscreen &&
            static_cast<Atom>(m.data.l[2]) != fullscreen) {
          break;
        }
        const long action = m.data.l[0];  // 0 remove, 1 add, 2 toggle
        setFullscreen(m.window, action == 2 ? windowed.count(m.window) == 0 : action == 1);
        break;
      }
      case DestroyNotify:
        windowed.erase(event.xdestroywindow.window);
        break;
      default:
        break;
    }
    XFlush(display);
  }
}

int Blank(const char* pngPath) {
  pc::Frame frame;
  if (!testing_support::ReadPng(pngPath, frame)) return Fail("cannot read the PNG");
  for (const pc::Rgb p : frame.pixels) {
    if (p != frame.pixels.front()) return 1;
  }
  return 0;
}

int Same(const char* pngPath, const char* otherPath) {
  pc::Frame frame;
  pc::Frame other;
  if (!testing_support::ReadPng(pngPath, frame) || !testing_support::ReadPng(otherPath, other)) {
    return Fail("cannot read the PNGs");
  }
  return frame.width == other.width && frame.height == other.height && frame.pixels == other.pixels
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "blank" && argc == 3) return Blank(argv[2]);
  if (command == "same" && argc == 4) return Same(argv[2], argv[3]);
  if (command == "manage" && argc == 2) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    return Manage(display);
  }
  if ((command != "close" || argc != 3) && (command != "compare" || (argc != 4 && argc != 6)) &&
      (command != "extent" || argc != 3)) {
    return Fail(
        "usage: x11_window close WINDOW | compare WINDOW PNG [FIRST LAST] | extent WINDOW | "
        "blank PNG | same PNG OTHER_PNG | manage");
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("cannot open the display");
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int status = command == "close"    ? Close(display, window)
                     : command == "extent" ? Extent(display, window)
                     : argc == 6
                         ? Compare(display, window, argv[3], std::atoi(argv[4]), std::atoi(argv[5]))
                         : Compare(display, window, argv[3]);
  XCloseDisplay(display);
  return status;
}
