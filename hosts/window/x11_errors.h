// Under X11 (where SDL2 talks to the X server through libX11): protocol errors that are no
// fault of the program do not end it.
#pragma once

namespace hosts {

// Call before SDL opens its X11 connections. Around a window's destruction SDL may still send
// a wake-up event to the window over a second connection; the server answers with BadWindow
// once the window is gone, and Xlib's default handler, which SDL puts back as it quits, would
// end the process with exit status 1. With this handler in place first (SDL saves and puts
// back the handler it found) such errors are ignored; every other error goes on to Xlib's
// default handler. Loads the libX11 that SDL is about to load; does nothing without it.
void TolerateEventsToGoneWindows();

}  // namespace hosts
