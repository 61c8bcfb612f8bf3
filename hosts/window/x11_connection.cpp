// The X server going away under the window: Xlib's default handler of a broken connection
// exits with status 1, which is also the status of the graphics library's stop, and leaves the
// final snapshot unwritten. This handler ends the session its own documented way instead.
// And the look for a window manager that makes a window fullscreen when asked.
#include "hosts/window/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "hosts/core/displays.h"

namespace hosts {

namespace {

// Called by Xlib from inside whatever call found the connection broken; Xlib cannot carry on,
// so this never returns.
int ConnectionLost(::Display* /*display*/) {
  EndAfterDisplayLost();
}

// The 32-bit items of property `property` of `window` of type `type`, at most `limit`.
template <typename Visit>
void ForEachItem(::Display* display, Window window, Atom property, Atom type, long limit,
                 Visit visit) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, limit, False, type, &actualType, &format,
                         &count, &after, &data) != Success) {
    return;
  }
  if (data && actualType == type && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) visit(items[i]);
  }
  if (data) XFree(data);
}

}  // namespace

void WatchX11Connection() {
  XSetIOErrorHandler(&ConnectionLost);
}

bool ManagerTakesFullscreen(::Display* display) {
  const Window root = DefaultRootWindow(display);
  // Atoms that no client has made yet are announced by nobody.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullscreen == None) return false;
  // A manager that has gone leaves its announcement on the root window, but not its check
  // window, a child of the root.
  Window checkWindow = None;
  ForEachItem(display, root, check, XA_WINDOW, 1,
              [&](unsigned long item) { checkWindow = static_cast<Window>(item); });
  if (checkWindow == None) return false;
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  bool present = false;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) present = present || children[i] == checkWindow;
    if (children) XFree(children);
  }
  if (!present) return false;
  bool found = false;
  ForEachItem(display, root, supported, XA_ATOM, 4096,
              [&](unsigned long item) { found = found || static_cast<Atom>(item) == fullscreen; });
  return found;
}

}  // namespace hosts
