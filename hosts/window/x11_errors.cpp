/*
 * Looks up Xlib's XSetErrorHandler at run time, so this file needs no link to libX11, and chains a
 * filter before the handler it replaces.
 */
#include "hosts/window/x11_errors.h"

#if defined(__linux__) && __has_include(<X11/Xlib.h>) && __has_include(<dlfcn.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {

XErrorHandler previousHandler = nullptr;

int OnXError(::Display* display, XErrorEvent* error) {
  // Both must match: BadWindow from any other request still goes on.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

namespace hosts {

void TolerateEventsToGoneWindows() {
  static bool installed = false;
  // A second installation could store OnXError as its own previousHandler, and forwarding would
  // recurse endlessly.
  if (installed) return;
  // Stays loaded for the process's life, as SDL keeps it.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (!x11) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
    previousHandler = set(&OnXError);
    // Set only on success, so a later call can retry.
    installed = true;
  }
}

}  // namespace hosts

#else

namespace hosts {
void TolerateEventsToGoneWindows() {}
}  // namespace hosts

#endif
