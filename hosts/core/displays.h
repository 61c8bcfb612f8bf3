// The displays a program can be shown on besides the headless one (hosts/headless/), and
// what happens when the one in use loses its connection.
#pragma once

#include <memory>
#include <string>

namespace hosts {

class Display;
struct Options;

// The exit status when the display goes away while the program runs.
inline constexpr int kDisplayLostStatus = 69;
// Ends the process at once when the connection to the display is lost, from inside the display
// library, which cannot carry on: while the program runs, the final snapshot is written and
// the status is kDisplayLostStatus; once it has ended (the window showing its final screen),
// the status is the program's own.
[[noreturn]] void EndAfterDisplayLost();
// Displays of a session (display.h) built into this binary besides the headless one
// (hosts/headless/); each returns null with `error` set when it cannot run here. A build
// without a window or a terminal links a variant that always refuses (no_window.cpp; the web
// page's is hosts/web/).
std::unique_ptr<Display> MakeWindowDisplay(const Options& options, const char* name,
                                           std::string& error);
std::unique_ptr<Display> MakeTerminalDisplay(const Options& options, const char* name,
                                             std::string& error);

}  // namespace hosts
