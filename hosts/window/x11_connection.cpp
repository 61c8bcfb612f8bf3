// The X server going away under the window: Xlib's default handler of a broken connection
// exits with status 1, which is also the status of the graphics library's stop, and leaves the
// final snapshot unwritten. This handler ends the session its own documented way instead.
#include "hosts/window/x11_connection.h"

#include <X11/Xlib.h>

#include "hosts/core/displays.h"

namespace hosts {

namespace {

// Called by Xlib from inside whatever call found the connection broken; Xlib cannot carry on,
// so this never returns.
int ConnectionLost(::Display* /*display*/) {
  EndAfterDisplayLost();
}

}  // namespace

void WatchX11Connection() {
  XSetIOErrorHandler(&ConnectionLost);
}

}  // namespace hosts
