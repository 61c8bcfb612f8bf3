// The window on X11: a lost connection to the X server ends the session the documented way,
// and fullscreen is asked of a window manager only where one takes it.
#pragma once

struct _XDisplay;  // Xlib's Display

namespace hosts {

// Has a lost connection to the X server end the session by EndAfterDisplayLost (displays.h).
void WatchX11Connection();

// Whether a window manager runs on `display` that takes the fullscreen state of the EWMH
// (_NET_WM_STATE_FULLSCREEN among the root window's _NET_SUPPORTED, announced by a manager
// whose check window still exists). Without one (a bare X server, a kiosk) asking for that
// state changes nothing on the screen, although SDL then draws as if the window covered it.
bool ManagerTakesFullscreen(_XDisplay* display);

}  // namespace hosts
