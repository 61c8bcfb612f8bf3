// The loop's parameters as one line that the front ends show beside the PC's screen (the window's
// title, the terminal's last line, the line under the web page's canvas).
#pragma once

#include <string>

#include "pc/run_log.h"

namespace hosts {

// "relay_loop — XOn 0.2 · YHigh 1 · Tt 0.1 s · T1 1 s · K 2": the values to six significant
// digits, times with their unit; a value the loop cannot give with the one in effect beside it
// ("Tt 1 s (in effect 0.1 s)").
std::string ParameterLine(const std::string& program, const pc::RunSettings& run);

}  // namespace hosts
