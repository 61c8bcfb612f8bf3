// The window on X11: a lost connection to the X server ends the session the documented way.
#pragma once

namespace hosts {

// Has a lost connection to the X server end the session by EndAfterDisplayLost (displays.h).
void WatchX11Connection();

}  // namespace hosts
