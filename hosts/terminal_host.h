// The terminal front end: the emulated screen drawn in the terminal that the program was started
// from, keys read from it in raw mode, the frame clock in real time.
//
// The text screen appears as its 80 x 25 cells with ANSI colours; the graphics screens as
// braille patterns scaled to the terminal's size. The terminal is not switched to its alternate
// screen, so the program's last screen stays readable above the shell prompt, whether it ends
// in text or graphics mode. However the program ends (normally, by a runtime error, by
// SIGTERM, SIGHUP, SIGINT or SIGQUIT from outside, or by an abort), the terminal's modes,
// attributes and cursor are restored before the end; a stop (SIGTSTP) restores them too and a
// continue takes the terminal again. A window-size change re-fits the picture.
#pragma once

#include <memory>
#include <string>

#include "hosts/session.h"

namespace hosts {

// Null with `error` set unless standard input and output are terminals.
std::unique_ptr<Display> MakeTerminalDisplay(const Options& options, const char* name,
                                             std::string& error);

}  // namespace hosts
